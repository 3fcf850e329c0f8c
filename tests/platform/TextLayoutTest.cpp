#include "platform/TextLayout.h"

#include "support/InkBox.h"

#include <QFontInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

using platform::MeasureRounding;
using platform::ProportionalSearch;
using platform::TextLayout;
using testsupport::inkBox;

namespace {

// DejaVu Sans is installed by the setup script.
QFont dejaVu()
{
    return TextLayout::watermarkFont(QStringLiteral("DejaVuSans")).value();
}

TextLayout layout(const QString &text, double size, bool underline = false)
{
    return TextLayout(text, dejaVu(), size, underline);
}

// The text drawn black on a transparent image of `imageSize` at `origin`, on a device of `dpi`.
QImage drawn(const TextLayout &text, QSize imageSize, QPointF origin, int dpi = 72)
{
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    text.draw(painter, origin, Qt::black);
    return image;
}

} // namespace

TEST(TextLayout, FontsByPostScriptNameWithTheSystemFontAsFallback)
{
    EXPECT_EQ(QFontInfo(dejaVu()).family(), QStringLiteral("DejaVu Sans"));
    // The alias of the default watermark font and an unknown name both give a font.
    EXPECT_EQ(QFontInfo(TextLayout::watermarkFont(QStringLiteral("ArialMT")).value()).family(),
        QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(TextLayout::watermarkFont(QStringLiteral("NoSuchFont-Regular")).has_value());
    // Faces differ in their measures: the registry's face is the one laid out.
    const auto liberation = TextLayout::watermarkFont(QStringLiteral("LiberationSans")).value();
    EXPECT_NE(TextLayout(QStringLiteral("Watermark"), liberation, 40, false).size().width(),
        layout(QStringLiteral("Watermark"), 40).size().width());
}

TEST(TextLayout, GlyphBoxCountsTrailingSpacesLinesAndScalesWithTheSize)
{
    const QSizeF one = layout(QStringLiteral("Ag"), 40).size();
    ASSERT_GT(one.width(), 0);
    ASSERT_GT(one.height(), 40); // ascent + descent + leading of DejaVu Sans exceed its em
    struct Case
    {
        const char *text;
        double widthOverOne; // 0: just wider than one
        double linesOverOne;
    };
    const Case cases[] = {
        {"Ag\nAg", 1, 2},
        {"Ag\r\nAg\rAg", 1, 3},
        {"Ag\n\nAg", 1, 3},
        {"Ag  ", 0, 1},
        {"Ag\nAgAg", 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QSizeF box = layout(QString::fromUtf8(c.text), 40).size();
        EXPECT_NEAR(box.height(), c.linesOverOne * one.height(), 1e-6);
        if (c.widthOverOne > 0)
            EXPECT_NEAR(box.width(), c.widthOverOne * one.width(), 0.05);
        else
            EXPECT_GT(box.width(), one.width() + 10);
    }
    // Sizes are fractional and every measure scales exactly with them.
    const TextLayout text = layout(QStringLiteral("Watermark  \nsecond line"), 10);
    for (const double size : {0.5, 12.3, 48.05, 1000.0, 7777.7}) {
        EXPECT_NEAR(text.withPixelSize(size).size().width(), text.size().width() * size / 10, 1e-9 * size);
        EXPECT_NEAR(text.withPixelSize(size).size().height(), text.size().height() * size / 10, 1e-9 * size);
    }
    // Nothing to draw: empty text, and sizes that are not positive, finite and bounded.
    EXPECT_EQ(layout(QString(), 40).size(), QSizeF(0, 0));
    EXPECT_FALSE(layout(QString(), 40).hasArea());
    for (const double size : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e6}) {
        EXPECT_FALSE(text.withPixelSize(size).hasArea()) << size;
        EXPECT_TRUE(text.withPixelSize(size).image(Qt::black).isNull()) << size;
    }
}

TEST(TextLayout, DrawsTheSameOnEveryDeviceResolutionInsideItsBox)
{
    const TextLayout text = layout(QStringLiteral("Hxg"), 48.3);
    const QSizeF box = text.size();
    const QRect at72 = inkBox(drawn(text, {300, 120}, {20.5, 10}, 72));
    ASSERT_FALSE(at72.isEmpty());
    for (const int dpi : {96, 144, 300})
        EXPECT_EQ(inkBox(drawn(text, {300, 120}, {20.5, 10}, dpi)), at72) << dpi;
    // The ink lies within the box (antialiasing aside), reaching near its left edge; the em of
    // 48.3 pixels makes an "H" about 35 pixels tall.
    EXPECT_GE(at72.left(), 20);
    EXPECT_LE(at72.right(), int(std::ceil(20.5 + box.width())));
    EXPECT_LE(at72.bottom(), int(std::ceil(10 + box.height())));
    EXPECT_NEAR(inkBox(drawn(layout(QStringLiteral("H"), 48.3), {100, 100}, {0, 0})).height(), 35, 1.5);
}

TEST(TextLayout, UnderlineSpansEachLineAndColourCarriesTheOpacity)
{
    const TextLayout plain = layout(QStringLiteral("ab    \nab"), 40);
    const TextLayout underlined = layout(QStringLiteral("ab    \nab"), 40, true);
    EXPECT_EQ(underlined.size(), plain.size());
    const QRect plainInk = inkBox(drawn(plain, {300, 200}, {0, 0}));
    const QRect underlinedInk = inkBox(drawn(underlined, {300, 200}, {0, 0}));
    // The first line's underline runs under its trailing spaces, to the full box width.
    EXPECT_LT(plainInk.right(), plain.size().width() - 20);
    EXPECT_NEAR(underlinedInk.right(), underlined.size().width(), 1.0);
    EXPECT_GE(underlinedInk.bottom(), plainInk.bottom());

    // Colour with alpha: pixels are premultiplied, no more opaque than the colour.
    const QImage image = layout(QStringLiteral("█"), 40).image(QColor::fromRgbF(1, 0.5, 0, 0.4));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    const QRect ink = inkBox(image);
    const QRgb centre = image.pixel(ink.center());
    EXPECT_NEAR(qAlpha(centre), 102, 1);
    EXPECT_NEAR(qRed(centre), 102, 1);
    EXPECT_NEAR(qGreen(centre), 51, 1);
    EXPECT_EQ(qBlue(centre), 0);
}

TEST(TextLayout, DrawsOnlyTheGlyphsThatCanShow)
{
    // A thousand glyphs in one line or in a thousand lines, far larger than the image drawn on.
    const TextLayout line = layout(QString(1000, u'W'), 200, true);
    const TextLayout lines = layout(QStringLiteral("W\n").repeated(1000), 200);
    for (const TextLayout &text : {line, lines}) {
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const qsizetype count = text.draw(painter, QPointF(-10, -10), Qt::black);
        painter.end();
        EXPECT_GT(count, 0);
        EXPECT_LE(count, 5);
        EXPECT_FALSE(inkBox(image).isEmpty());
    }
    // Clipped, turned and scaled: what shows is what a larger image shows there, and no more glyphs
    // are drawn than reach the clip.
    const TextLayout longText = layout(QStringLiteral("Korvane, ").repeated(110), 40);
    const auto turned = [&](QSize size, QPointF shift, std::optional<QRect> clip, qsizetype *count) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(shift);
        if (clip)
            painter.setClipRect(*clip);
        painter.rotate(30);
        painter.scale(0.5, 0.5);
        *count = longText.draw(painter, QPointF(-200, 100), Qt::black);
        return image;
    };
    qsizetype small = 0;
    qsizetype large = 0;
    qsizetype clipped = 0;
    const QImage shown = turned({200, 150}, {0, 0}, std::nullopt, &small);
    const QImage wide = turned({1200, 900}, {300, 200}, std::nullopt, &large);
    EXPECT_EQ(shown, wide.copy(300, 200, 200, 150));
    EXPECT_LT(small, large);
    turned({1200, 900}, {300, 200}, QRect(0, 0, 200, 150), &clipped);
    EXPECT_EQ(clipped, small);
    EXPECT_LT(large, longText.text().size());
}

TEST(TextLayout, WorkerThreadsLayOutAndDrawAlike)
{
    const QImage expected = layout(QStringLiteral("Threads ½ ✓\nlines"), 33.3, true).image(Qt::blue);
    std::vector<QImage> images(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < images.size(); ++i) {
        threads.emplace_back([&images, i] {
            for (int round = 0; round < 20; ++round)
                images[i] = layout(QStringLiteral("Threads ½ ✓\nlines"), 33.3, true).image(Qt::blue);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const QImage &image : images)
        EXPECT_EQ(image, expected);
}

TEST(TextLayout, ProportionalSearchFindsTheFirstSizeThatFills)
{
    const TextLayout text = layout(QStringLiteral("Proportional"), 48);
    const double aspect = text.size().height() / text.size().width();
    struct Case
    {
        double target;
        ProportionalSearch search;
    };
    const Case cases[] = {
        {2000, {0.1, MeasureRounding::exact}},
        {333.3, {0.1, MeasureRounding::exact}},
        {2000, {1.0, MeasureRounding::wholePixels}},
        {1.0, {0.1, MeasureRounding::exact}},
        {37, {1.0, MeasureRounding::wholePixels}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const std::optional<TextLayout> sized = platform::proportionallySized(text, c.target, c.search);
        ASSERT_TRUE(sized.has_value());
        const double targetHeight = std::round(aspect * c.target);
        const auto measured = [&](double size) {
            QSizeF box = text.withPixelSize(size).size();
            if (c.search.rounding == MeasureRounding::wholePixels)
                box = QSizeF(std::ceil(box.width()), std::ceil(box.height()));
            return box;
        };
        const QSizeF found = measured(sized->pixelSize());
        EXPECT_GE(found.width(), c.target);
        EXPECT_GE(found.height(), targetHeight);
        // On the grid 1, 1 + step, ..., and one step less would not fill the target.
        const double steps = (sized->pixelSize() - 1) / c.search.step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6);
        if (sized->pixelSize() > 1) {
            const QSizeF smaller = measured(sized->pixelSize() - c.search.step);
            EXPECT_TRUE(smaller.width() < c.target || smaller.height() < targetHeight);
        }
    }
}

TEST(TextLayout, ProportionalSearchIsBoundedAndSkipsWhatMeasuresNothing)
{
    const TextLayout text = layout(QStringLiteral("Proportional"), 48);
    const auto start = std::chrono::steady_clock::now();
    // A target beyond any size allowed stops at the largest size.
    EXPECT_EQ(platform::proportionallySized(text, 1e12)->pixelSize(), TextLayout::maximumPixelSize);
    // Nothing to fill, or nothing to measure: no size at all.
    EXPECT_FALSE(platform::proportionallySized(text, 0).has_value());
    EXPECT_FALSE(platform::proportionallySized(text, -10).has_value());
    EXPECT_FALSE(platform::proportionallySized(text, std::nan("")).has_value());
    EXPECT_FALSE(platform::proportionallySized(text, std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(platform::proportionallySized(layout(QString(), 48), 500).has_value());
    EXPECT_FALSE(platform::proportionallySized(text.withPixelSize(0), 500).has_value());
    // A text of format characters only lays out with no width.
    EXPECT_FALSE(platform::proportionallySized(layout(QStringLiteral("\u200B\u200D"), 48), 500).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
