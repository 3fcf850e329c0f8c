/*
 * Tests the script watermark: a text repeated on a staggered lattice of lines two text heights
 * apart, with copies two cells apart and alternate lines shifted by one cell. The first tests
 * check ScriptLattice arithmetic alone: the gap, the row and column counts, the choice between a
 * repeated tile and direct drawing, and that the listed copies cover a turned photo. The later
 * tests render a black DejaVuSans watermark onto a uniform grey photo through KVImageProcessor and
 * look for ink, meaning pixels that differ from that grey. latticeOf builds the lattice from the
 * same layout the renderer uses, so the pixel tests know where copies should fall.
 */
#include "engine/ScriptWatermark.h"

#include "engine/KVImageProcessor.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"

#include "support/ImageFixtures.h"
#include "support/InkBox.h"

#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

using Method = ScriptLattice::Method;
using testsupport::changedBox;

namespace {

// The photos' background value, against which hasInk looks for changed pixels.
const QRgb grey = qRgb(128, 128, 128);

// Black, fully opaque text, so any drawn glyph stands out from the grey photo.
KVWatermark scriptWatermark(const QString &text, double size, double angle = 0)
{
    KVWatermark watermark;
    watermark.setType(KVWatermarkType::script);
    watermark.setText(text);
    watermark.setFontName(QStringLiteral("DejaVuSans"));
    watermark.setFontSize(size);
    watermark.setFontColor({0, 0, 0, 1});
    watermark.setOpacity(1);
    watermark.setRotationAngle(angle);
    return watermark;
}

platform::Image greyPhoto(int width, int height)
{
    return platform::Image(fixtures::uniform(width, height, {128, 128, 128}));
}

// Uses std::optional::value, which throws when there is no layout or no lattice, so a blank text
// fails the test that uses this helper.
ScriptLattice latticeOf(const KVWatermark &watermark, const QSize &photo)
{
    const std::optional<platform::TextLayout> text = watermarkText::scriptLayout(watermark, photo);
    return ScriptLattice::make(text.value().size(), watermark.text().size(), photo).value();
}

QImage rendered(const KVWatermark &watermark, const platform::Image &photo)
{
    // Renders with an empty third argument and checks that the watermark never changes the photo's
    // size.
    const platform::Image result = KVImageProcessor::shared().applyWatermark(watermark, photo, QString());
    EXPECT_EQ(result.size(), photo.size());
    return result.toQImage();
}

// The window is clipped to the image first, so windows that run over an edge are allowed; an empty
// changed box means no ink.
bool hasInk(const QImage &image, const QRect &window)
{
    return !changedBox(image.copy(window.intersected(image.rect())), grey, 40).isEmpty();
}

} // namespace

TEST(ScriptLattice, GapIsHalfTheWidthBeyondTenCharacters)
{
    // Up to ten characters the gap equals the given width of 120; from eleven on it is half, 60.
    EXPECT_EQ(ScriptLattice::gapFor(120, 10), 120);
    EXPECT_EQ(ScriptLattice::gapFor(120, 11), 60);
    // Counted in UTF-16 units, untrimmed: five emoji are ten units, a trailing space makes eleven.
    const QString emoji = QStringLiteral("😀😀😀😀😀");
    // The width 99.2 rounds up to 100 and the height 20.1 to 21. Eleven units give a gap of 50, so
    // the cell, width plus gap, is 150. The tile spans two cells by four text heights: 300 × 84.
    EXPECT_EQ(ScriptLattice::make({99.2, 20.1}, emoji.size(), {1000, 1000})->gap, 100);
    EXPECT_EQ(ScriptLattice::make({99.2, 20.1}, (emoji + u' ').size(), {1000, 1000})->gap, 50);
    const ScriptLattice lattice = *ScriptLattice::make({99.2, 20.1}, 11, {1000, 1000});
    EXPECT_EQ(lattice.textWidth, 100);
    EXPECT_EQ(lattice.textHeight, 21);
    EXPECT_EQ(lattice.cell, 150);
    EXPECT_EQ(lattice.tileSize(), QSize(300, 84));
    // A zero or NaN width gives no lattice rather than a degenerate one.
    EXPECT_FALSE(ScriptLattice::make({0, 20}, 5, {1000, 1000}).has_value());
    EXPECT_FALSE(ScriptLattice::make({std::nan(""), 20}, 5, {1000, 1000}).has_value());
}

TEST(ScriptLattice, CountsRowsAndColumns)
{
    struct Case
    {
        double height, cell;
        QSize photo;
        ScriptLattice::Counts expected;
    };
    // A line step is two text heights, 20 here. A photo 95 high needs five steps (95 / 20 rounded
    // up), and 100 needs exactly five; 101 needs six, and that even count changes the column
    // spacing.
    const Case cases[] = {
        {10, 100, {1000, 0}, {1, 1}}, // no height
        {10, 100, {1000, 95}, {6, 10}}, // 5 line steps (odd): columns one cell apart
        {10, 100, {1000, 100}, {6, 10}}, // exactly 5 line steps
        {10, 100, {1000, 101}, {7, 6}}, // 6 line steps (even): columns two cells apart
        {10, 100, {100, 50}, {4, 1}}, // no wider than a cell: one column
        {10, 100, {150, 10}, {2, 2}}, // one line step at least, one column step at least
        {10.5, 75.5, {1000, 21}, {2, 14}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptLattice::count(c.height, c.cell, c.photo), c.expected)
            << c.height << " " << c.cell << " " << c.photo.width() << "x" << c.photo.height();
}

TEST(ScriptLattice, ChoosesTileOrDirectDrawing)
{
    struct Case
    {
        const char *name;
        double width, height, cell;
        QSize photo;
        Method expected;
    };
    // Cases come in pairs around one limit: 96 text heights tall draws directly, 97 tiles. The
    // other cases name the condition that forces direct drawing.
    const Case cases[] = {
        {"small text on a large photo", 100, 20, 200, {2000, 2000}, Method::tile},
        {"wider than half the photo, 96 text heights tall", 600, 10, 900, {1000, 960}, Method::direct},
        {"wider than half the photo, 97 text heights tall", 600, 10, 970, {1000, 970}, Method::tile},
        {"four lines taller than the photo", 50, 30, 100, {1000, 100}, Method::direct},
        {"two cells wider than the photo", 300, 20, 600, {1000, 1000}, Method::direct},
        {"higher than half the photo", 40, 60, 80, {300, 110}, Method::direct},
        {"large but more than 9 columns", 50, 30, 60, {2000, 100}, Method::tile},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptLattice::chooseMethod(c.width, c.height, c.cell, c.photo), c.expected) << c.name;
}

TEST(ScriptLattice, CopiesCoverTheTurnedPhotoAtEveryAngle)
{
    // A direct lattice (large text) and a tile lattice (small text) on a wide photo.
    const QSize photo(1200, 300);
    // Text of 430 × 35 on a 1200-wide photo draws directly; 60 × 18 tiles.
    const ScriptLattice lattices[] = {
        *ScriptLattice::make({430, 35}, 24, photo),
        *ScriptLattice::make({60, 18}, 6, photo),
    };
    EXPECT_EQ(lattices[0].method, Method::direct);
    EXPECT_EQ(lattices[1].method, Method::tile);
    for (const ScriptLattice &lattice : lattices) {
        for (const double angle : {0.0, 30.0, 45.0, 90.0, 200.0}) {
            SCOPED_TRACE(angle);
            const QRectF area = lattice.coverArea(photo, angle);
            const std::vector<QPointF> origins = lattice.copyOrigins(area);
            // Origins are gathered into a set so each expected copy can be found by its exact
            // corner.
            const std::set<std::pair<double, double>> copies = [&] {
                std::set<std::pair<double, double>> set;
                for (const QPointF &origin : origins)
                    set.emplace(origin.x(), origin.y());
                return set;
            }();
            QTransform unturn;
            // Rotates by the negative angle about the photo's centre (600, 150), taking photo
            // points into the lattice's unturned frame.
            unturn.translate(600, 150).rotate(-angle).translate(-600, -150);
            // Every point of the photo that falls in the box of a copy has that copy listed.
            for (int y = 0; y <= photo.height(); y += 25) {
                for (int x = 0; x <= photo.width(); x += 25) {
                    const QPointF p = unturn.map(QPointF(x, y));
                    ASSERT_TRUE(area.contains(p));
                    const double lineStep = 2 * lattice.textHeight;
                    const auto line = qint64(std::floor((p.y() - lattice.firstLineTop()) / lineStep));
                    const double top = lattice.firstLineTop() + double(line) * lineStep;
                    const double shift = line % 2 == 0 ? lattice.cell : 0;
                    const auto copy = qint64(std::floor((p.x() - shift) / (2 * lattice.cell)));
                    const double left = shift + double(copy) * 2 * lattice.cell;
                    // Only points inside a text box need a copy; points in gaps between lines or
                    // copies may have none.
                    const bool inTextBox =
                        p.y() < top + lattice.textHeight && p.x() < left + lattice.textWidth;
                    EXPECT_TRUE(!inTextBox || copies.count({left, top})) << x << "," << y;
                }
            }
        }
    }
    // The tile lattice starts at the photo's top-left corner; the direct one shifts by its rows.
    EXPECT_EQ(lattices[1].firstLineTop(), 0);
    // The direct lattice starts 2 · rows · 35 + 35 above the photo's top, with 35 as its text
    // height.
    EXPECT_EQ(lattices[0].firstLineTop(), -2.0 * lattices[0].counts.rows * 35 - 35);
}

TEST(ScriptWatermark, BlankOrZeroSizedTextLeavesThePhotoUnchanged)
{
    const platform::Image photo = greyPhoto(300, 200);
    const QImage unchanged = photo.toQImage();
    KVWatermark proportionZero = scriptWatermark(QStringLiteral("Script"), 20);
    proportionZero.setAdjustsSizeProportionallyToImage(true);
    proportionZero.setSizeProportion(0);
    KVWatermark zeroWidth = scriptWatermark(QStringLiteral("\u200B\u200B"), 20);
    zeroWidth.setAdjustsSizeProportionallyToImage(true);
    const auto start = std::chrono::steady_clock::now();
    // Blank and empty text, a size proportion of 0, zero-width spaces sized proportionally, and a
    // near-zero font size must all leave every pixel unchanged. All five must also render within
    // five seconds.
    for (const KVWatermark &watermark :
        {scriptWatermark(QStringLiteral(" \n\t "), 20), scriptWatermark(QString(), 20), proportionZero,
            zeroWidth, scriptWatermark(QStringLiteral("x"), 0.001)})
        EXPECT_EQ(rendered(watermark, photo), unchanged);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ScriptWatermark, TilePatternCoversTheWholePhotoCornersIncluded)
{
    const platform::Image photo = greyPhoto(1200, 800);
    for (const double angle : {0.0, 30.0, 45.0, 90.0}) {
        SCOPED_TRACE(angle);
        const KVWatermark watermark = scriptWatermark(QStringLiteral("Script"), 16, angle);
        const ScriptLattice lattice = latticeOf(watermark, {1200, 800});
        ASSERT_EQ(lattice.method, Method::tile);
        const QImage image = rendered(watermark, photo);
        // A window as wide as two lines and a copy pair, whichever way they run, holds ink.
        const int side = int(5 * lattice.textHeight + 2 * lattice.cell);
        // Windows overlap by half their side, so no gap between two windows can hide an unmarked
        // area.
        for (int y = 0; y < 800; y += side / 2) {
            for (int x = 0; x < 1200; x += side / 2)
                EXPECT_TRUE(hasInk(image, QRect(x, y, side, side))) << x << "," << y;
        }
        // The corners are checked with windows set flush against the edges, which the stepped grid
        // does not always reach.
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(1200 - side, 0), QPoint(0, 800 - side), QPoint(1200 - side, 800 - side)})
            EXPECT_TRUE(hasInk(image, QRect(corner, QSize(side, side)))) << corner.x() << "," << corner.y();
    }
}

TEST(ScriptWatermark, TileLinesAreStaggeredFromTheTopLeftCorner)
{
    const KVWatermark watermark = scriptWatermark(QStringLiteral("HHHH"), 20);
    const ScriptLattice lattice = latticeOf(watermark, {800, 600});
    const QImage image = rendered(watermark, greyPhoto(800, 600));
    const int w = int(lattice.textWidth);
    const int h = int(lattice.textHeight);
    const int cell = int(lattice.cell);
    // Line 0 (top) starts one cell in; line 1, two text heights lower, at the left edge.
    EXPECT_FALSE(hasInk(image, QRect(4, 2, w - 8, h - 4)));
    EXPECT_TRUE(hasInk(image, QRect(cell + 4, 2, w - 8, h - 4)));
    EXPECT_TRUE(hasInk(image, QRect(4, 2 * h + 2, w - 8, h - 4)));
    EXPECT_FALSE(hasInk(image, QRect(cell + 4, 2 * h + 2, w - 8, h - 4)));
    // Nothing between the lines.
    EXPECT_FALSE(hasInk(image, QRect(0, h + 2, 800, h - 4)));
}

TEST(ScriptWatermark, DirectDrawingCoversAWidePhotoTurnedAQuarter)
{
    const QSize size(2000, 150);
    const KVWatermark watermark = scriptWatermark(QStringLiteral("Direct draws"), 34, 90);
    const ScriptLattice lattice = latticeOf(watermark, size);
    ASSERT_EQ(lattice.method, Method::direct) << lattice.textWidth << " " << lattice.textHeight;
    // With a gap shorter than the photo's height, every two neighbouring lines have ink across
    // the photo: any strip as wide as five text heights shows some.
    const int strip = int(5 * lattice.textHeight);
    ASSERT_LT(lattice.gap, size.height());
    // Turned a quarter, the photo's right end lies more than a strip above the first of the
    // 4 × rows lines counted from the photo's height; the copies must reach it all the same.
    ASSERT_LT(size.height() / 2.0 - size.width() / 2.0 + strip, lattice.firstLineTop());
    const QImage image = rendered(watermark, greyPhoto(size.width(), size.height()));
    // Overlapping strips across the width, then one set flush against the right edge, which the
    // stepping can miss.
    for (int x = 0; x + strip <= size.width(); x += strip / 2)
        EXPECT_TRUE(hasInk(image, QRect(x, 0, strip, size.height()))) << x;
    EXPECT_TRUE(hasInk(image, QRect(size.width() - strip, 0, strip, size.height())));
}

TEST(ScriptWatermark, ColourOpacityAndProportionalSize)
{
    // A full block glyph, so the sampled centre pixel is fully covered by the text.
    KVWatermark watermark = scriptWatermark(QStringLiteral("█"), 40);
    watermark.setFontColor({1, 1, 1, 0.2f});
    watermark.setOpacity(0.5);
    const ScriptLattice lattice = latticeOf(watermark, {400, 300});
    const QImage image = rendered(watermark, greyPhoto(400, 300));
    // The block of line 0 stands one cell in from the left.
    const QRgb block = image.pixel(int(lattice.cell + lattice.textWidth / 2), int(lattice.textHeight / 2));
    // 192 lies halfway between the grey 128 and white 255, so the test expects a blend of one
    // half.
    EXPECT_NEAR(qRed(block), 192, 2);
    EXPECT_NEAR(qBlue(block), 192, 2);

    // Proportional: the text grows in whole pixels until it is a fifth of the photo's width.
    KVWatermark proportional = scriptWatermark(QStringLiteral("Proportional"), 10);
    proportional.setAdjustsSizeProportionallyToImage(true);
    proportional.setSizeProportion(0.2);
    // A proportion of 0.2 of a 2000-wide photo asks for text at least 400 pixels wide. The size
    // must be a whole pixel, and one pixel smaller must fall short of 400.
    const std::optional<platform::TextLayout> text = watermarkText::scriptLayout(proportional, {2000, 1000});
    ASSERT_TRUE(text.has_value());
    EXPECT_GE(std::ceil(text->size().width()), 400);
    EXPECT_EQ(text->pixelSize(), std::round(text->pixelSize()));
    EXPECT_LT(std::ceil(text->withPixelSize(text->pixelSize() - 1).size().width()), 400);
}

TEST(ScriptWatermark, MarksOfTheLongestTextDrawOnlyWhatShowsOnASmallPhoto)
{
    const QSize photo(64, 48);
    // "Korvane " is eight characters, and 125 copies make exactly the maximum text length.
    const QString longest = QStringLiteral("Korvane ").repeated(125);
    ASSERT_EQ(longest.size(), KVWatermark::maximumTextLength);
    struct Case
    {
        const char *name;
        KVWatermarkType type;
        double fontSize;
        double proportion; // 0: a fixed size
        double angle;
        bool showsInk = true; // glyphs larger than the photo may leave it in a gap between them
    };
    const Case cases[] = {
        {"text", KVWatermarkType::text, 48, 0, 0},
        {"text as large as it grows, turned", KVWatermarkType::text, 48, 1e6, 30, false},
        {"script", KVWatermarkType::script, 10, 0, 0},
        {"script turned", KVWatermarkType::script, 10, 0, 45},
        {"script of small type", KVWatermarkType::script, 2, 0, 0},
        {"script as large as it grows", KVWatermarkType::script, 10, 1e6, 45, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark = scriptWatermark(longest, c.fontSize, c.angle);
        watermark.setType(c.type);
        watermark.setAdjustsSizeProportionallyToImage(c.proportion > 0);
        watermark.setSizeProportion(c.proportion);
        // Drawing onto a transparent image returns the count of glyphs painted, which is checked
        // apart from the rendered photo.
        QImage image(photo, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        qsizetype drawn = 0;
        // Script marks are drawn as a lattice pattern; plain text marks as one copy placed by
        // pixelPlacement with no chosen position.
        if (c.type == KVWatermarkType::script) {
            const std::optional<platform::TextLayout> text = watermarkText::scriptLayout(watermark, photo);
            ASSERT_TRUE(text.has_value());
            drawn =
                paintScriptPattern(painter, *text, latticeOf(watermark, photo), photo, c.angle, Qt::black);
        } else {
            const std::optional<platform::TextLayout> text =
                watermarkText::markLayout(watermark, longest, photo);
            ASSERT_TRUE(text.has_value());
            const QSize box = watermarkText::markBox(*text, c.angle);
            const QPoint at = watermarkGeometry::pixelPlacement(std::nullopt, photo, box);
            drawn = watermarkText::paintMark(painter, *text, at, c.angle, Qt::black);
        }
        painter.end();
        // Fewer glyphs than half of one copy of the text: only what reaches the photo is drawn.
        EXPECT_LT(drawn, longest.size() / 2);
        // Where glyphs can be no larger than the photo, something must be drawn, show as ink, and
        // also appear in a full render.
        if (c.showsInk) {
            EXPECT_GT(drawn, 0);
            EXPECT_FALSE(testsupport::inkBox(image).isEmpty());
            EXPECT_TRUE(
                hasInk(rendered(watermark, greyPhoto(photo.width(), photo.height())), QRect({0, 0}, photo)));
        }
    }
}
