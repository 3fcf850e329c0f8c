/*
 * Checks platform::Image operations on small synthetic libvips images built by the fixtures:
 * orientation round trips, exact-size scaling, alpha scaling, rotation, compositing across pixel
 * layouts and colour profiles, cropping, QImage conversion and cancellable copies into memory.
 * Each operation returns an optional Image, and the tests check both what it returns and that bad
 * arguments give an empty result. Pixels are read back as vectors of doubles through
 * fixtures::pixel and fixtures::samples, so expected values are written in the source's own sample
 * range, 0–255 or 0–65535.
 */
#include "platform/Image.h"

#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using platform::ColorModel;
using platform::Image;
using platform::PixelFormat;
using vips::VImage;

namespace {

// Compares band by band within the tolerance. The size ASSERT only leaves this helper on a
// mismatch, not the calling test, but it keeps the loop from indexing past the shorter vector.
void expectNear(const std::vector<double> &actual, const std::vector<double> &expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t band = 0; band < actual.size(); ++band)
        EXPECT_NEAR(actual[band], expected[band], tolerance) << "band " << band;
}

// Compares only the layout fields; the ICC profile is left out because operations that keep the
// layout may still carry a different profile.
void expectSameLayout(const PixelFormat &actual, const PixelFormat &expected)
{
    EXPECT_EQ(actual.bands, expected.bands);
    EXPECT_EQ(actual.bitsPerSample, expected.bitsPerSample);
    EXPECT_EQ(actual.hasAlpha, expected.hasAlpha);
    EXPECT_EQ(actual.colorModel, expected.colorModel);
}

int orientationTag(const Image &image)
{
    return image.vipsImage().get_int(VIPS_META_ORIENTATION);
}

} // namespace

TEST(Image, UnorientedUndoesOriented)
{
    // The width differs from the height, so the size check on the round trip also catches a turn
    // that is not undone.
    const Image stored(fixtures::numbered(3, 2));
    // Runs from 0 to 9, so the values around the valid 1–8 range must also succeed and round-trip
    // unchanged; the tag checks below cover only the orientations that move pixels.
    for (int orientation = 0; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::optional<Image> upright = stored.oriented(orientation);
        ASSERT_TRUE(upright.has_value());
        const std::optional<Image> back = upright->unoriented(orientation);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), stored.size());
        EXPECT_EQ(fixtures::samples(*back), fixtures::samples(stored));
        if (orientation >= 2 && orientation <= 8) {
            // The tag follows the pixels, so that a saver never writes a tag that turns them twice.
            EXPECT_EQ(orientationTag(*upright), 1);
            // Undoing puts the original tag back along with the pixels.
            EXPECT_EQ(orientationTag(*back), orientation);
        }
    }
}

TEST(Image, ScaledToExactSizesWithTheEdgesExtended)
{
    struct Case
    {
        const char *name;
        VImage source;
        QSize target;
    };
    // Covers shrinking, enlarging, a single pixel, a change of aspect, ratios that do not divide
    // evenly, 16-bit RGBA, a grey image stretched to 640×3, and grey with alpha.
    const Case cases[] = {
        {"rgb down by a third", fixtures::uniform(100, 80, {200, 100, 50}), {33, 27}},
        {"rgb up", fixtures::uniform(100, 80, {200, 100, 50}), {250, 200}},
        {"rgb to one pixel", fixtures::uniform(100, 80, {200, 100, 50}), {1, 1}},
        {"rgb stretched", fixtures::uniform(100, 80, {200, 100, 50}), {7, 300}},
        {"rgb odd ratio", fixtures::uniform(101, 79, {200, 100, 50}), {137, 49}},
        {"16-bit rgba",
            fixtures::uniform(
                64, 48, {1000, 30000, 65535, 65535}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16),
            {31, 97}},
        {"grey", fixtures::uniform(64, 48, {77}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W), {640, 3}},
        {"grey with alpha", fixtures::uniform(64, 48, {77, 255}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W),
            {20, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Image source(c.source);
        // Takes the width first, then the height; the result must be exactly that size, not the
        // nearest size that keeps the aspect.
        const std::optional<Image> scaled = source.scaled(c.target.width(), c.target.height());
        ASSERT_TRUE(scaled.has_value());
        ASSERT_EQ(scaled->size(), c.target);
        expectSameLayout(scaled->pixelFormat(), source.pixelFormat());
        // A uniform image stays uniform up to its last row and column: nothing fades at the edges.
        const std::vector<double> expected = fixtures::pixel(source, 0, 0);
        // Checks the four corners and the centre; for the 1×1 target all five points collapse to
        // (0, 0), since 1 / 2 is 0.
        for (const QPoint &at : {QPoint(0, 0), QPoint(c.target.width() - 1, 0),
                 QPoint(0, c.target.height() - 1), QPoint(c.target.width() - 1, c.target.height() - 1),
                 QPoint(c.target.width() / 2, c.target.height() / 2)})
            expectNear(fixtures::pixel(*scaled, at.x(), at.y()), expected, 1.0);
    }

    const Image source(fixtures::uniform(10, 10, {1, 2, 3}));
    // A zero width and a negative height both give an empty result.
    EXPECT_FALSE(source.scaled(0, 5).has_value());
    EXPECT_FALSE(source.scaled(5, -1).has_value());
}

TEST(Image, ScalingDoesNotBleedTheColourOfTransparentPixels)
{
    // Transparent red beside opaque green: scaled straight, the red would tint the green's edge.
    const VImage left = fixtures::uniform(4, 4, {255, 0, 0, 0});
    const VImage right = fixtures::uniform(4, 4, {0, 255, 0, 255});
    // The source is 8×4: a transparent left half and an opaque right half, so the 32×4 target
    // enlarges it four times across the boundary.
    const Image source(left.join(right, VIPS_DIRECTION_HORIZONTAL));
    const std::optional<Image> scaled = source.scaled(32, 4);
    ASSERT_TRUE(scaled.has_value());
    for (int x = 0; x < 32; ++x) {
        const std::vector<double> value = fixtures::pixel(*scaled, x, 2);
        // Only pixels with real coverage are checked, since that coverage can only come from green
        // and their red must stay near zero; below alpha 8 the colour is left unchecked.
        if (value[3] >= 8) {
            EXPECT_LE(value[0], 2.0) << "at " << x;
        }
    }
}

TEST(Image, AlphaScaledKeepsColourAndDepth)
{
    struct Case
    {
        const char *name;
        VImage source;
        double factor;
        std::vector<double> expected;
    };
    // NaN is the one factor expected to fail; an empty expected vector marks that case below.
    const double nan = std::nan("");
    // Alpha is multiplied by the factor after clamping it to [0, 1]: a missing alpha counts as
    // opaque, so 255 × 0.5 gives 128, 65535 × 0.25 gives 16384, grey 255 × 0.2 gives 51, a factor
    // of 3 leaves 200 rather than saturating, and −1 gives 0.
    const Case cases[] = {
        {"rgb gains alpha", fixtures::uniform(4, 4, {10, 20, 30}), 0.5, {10, 20, 30, 128}},
        {"rgba", fixtures::uniform(4, 4, {10, 20, 30, 200}), 0.5, {10, 20, 30, 100}},
        {"16-bit rgba",
            fixtures::uniform(4, 4, {1, 2, 3, 65535}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16), 0.25,
            {1, 2, 3, 16384}},
        {"16-bit rgb gains alpha",
            fixtures::uniform(4, 4, {1, 2, 3}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16), 1.0,
            {1, 2, 3, 65535}},
        {"grey", fixtures::uniform(4, 4, {90}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W), 0.2, {90, 51}},
        {"above one", fixtures::uniform(4, 4, {10, 20, 30, 200}), 3.0, {10, 20, 30, 200}},
        {"below zero", fixtures::uniform(4, 4, {10, 20, 30, 200}), -1.0, {10, 20, 30, 0}},
        {"not a number", fixtures::uniform(4, 4, {10, 20, 30, 200}), nan, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Image source(c.source);
        const std::optional<Image> scaled = source.alphaScaled(c.factor);
        if (c.expected.empty()) {
            EXPECT_FALSE(scaled.has_value());
            continue;
        }
        ASSERT_TRUE(scaled.has_value());
        EXPECT_TRUE(scaled->hasAlpha());
        // 16-bit sources must stay 16-bit once alpha is added.
        EXPECT_EQ(scaled->pixelFormat().bitsPerSample, source.pixelFormat().bitsPerSample);
        // (3, 3) is the last pixel of the 4×4 image, and the comparison is exact, so 127.5 must
        // round up to 128.
        EXPECT_EQ(fixtures::pixel(*scaled, 3, 3), c.expected);
    }
}

TEST(Image, RotatedClockwiseIntoTheBoundingBox)
{
    // Quarter turns are exact permutations: a quarter turn clockwise is what orientation 6 does.
    const Image numbered(fixtures::numbered(4, 2));
    for (const double degrees : {90.0, 180.0, 270.0, -90.0, 450.0}) {
        SCOPED_TRACE(degrees);
        // Brings any angle into [0, 360) before counting quarter turns: −90 becomes 270, which is
        // three turns, and 450 becomes 90, which is one.
        const int quarterTurns = int(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0)) / 90;
        // One turn matches orientation 6, two match orientation 3, and three match orientation 8.
        const int orientation = quarterTurns == 1 ? 6 : quarterTurns == 2 ? 3 : 8;
        const std::optional<Image> turned = numbered.rotated(degrees);
        ASSERT_TRUE(turned.has_value());
        // The comparison is exact, so quarter turns must not resample.
        EXPECT_EQ(fixtures::samples(*turned), fixtures::samples(*numbered.oriented(orientation)));
    }

    // Any other angle: the bounding box, transparent corners, and the turn centred on the box.
    const Image bar(fixtures::uniform(200, 20, {40, 80, 120}));
    const std::optional<Image> turned = bar.rotated(30.0);
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->size(), QSize(184, 118)); // ceil(200 cos 30 + 20 sin 30) × ceil(200 sin 30 + 20 cos 30)
    ASSERT_TRUE(turned->hasAlpha());
    // The corners of the bounding box lie outside the turned bar and must be fully transparent.
    EXPECT_EQ(fixtures::pixel(*turned, 0, 0)[3], 0.0);
    EXPECT_EQ(fixtures::pixel(*turned, 183, 0)[3], 0.0);
    // The centre of the box is the centre of the bar and keeps its exact colour with full alpha.
    EXPECT_EQ(fixtures::pixel(*turned, 92, 59), (std::vector<double> {40, 80, 120, 255}));
    // Clockwise with y downwards: the bar runs from the top left to the bottom right.
    EXPECT_EQ(fixtures::pixel(*turned, 20, 12)[3], 255.0);
    // At the same height, the top right lies outside a bar that descends from the left, which
    // tells a clockwise turn from an anticlockwise one.
    EXPECT_EQ(fixtures::pixel(*turned, 163, 12)[3], 0.0);
    // Indexing a VImage extracts one band, here the alpha.
    const std::vector<double> alpha = fixtures::samples(Image(turned->vipsImage()[3]));
    // The alpha mask must match its own half turn to within 2, which holds only when the turn is
    // centred in the box.
    const std::vector<double> halfTurned =
        fixtures::samples(Image(turned->vipsImage()[3].rot(VIPS_ANGLE_D180)));
    for (size_t i = 0; i < alpha.size(); ++i)
        ASSERT_NEAR(alpha[i], halfTurned[i], 2.0) << "pixel " << i;

    // At 16 bits, the added alpha is opaque at 65535 and the colour is kept exactly at the centre.
    const Image deep(
        fixtures::uniform(30, 10, {1000, 2000, 3000}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16));
    const std::optional<Image> deepTurned = deep.rotated(-45.0);
    ASSERT_TRUE(deepTurned.has_value());
    EXPECT_EQ(deepTurned->pixelFormat().bitsPerSample, 16);
    EXPECT_EQ(fixtures::pixel(*deepTurned, deepTurned->width() / 2, deepTurned->height() / 2),
        (std::vector<double> {1000, 2000, 3000, 65535}));

    // A whole number of turns, including none, keeps the size instead of growing the box; the
    // result is dereferenced unchecked, so it must exist.
    EXPECT_EQ(bar.rotated(0.0)->size(), bar.size());
    EXPECT_EQ(bar.rotated(-360.0)->size(), bar.size());
    // Angles that are not finite give an empty result.
    EXPECT_FALSE(bar.rotated(std::nan("")).has_value());
    EXPECT_FALSE(bar.rotated(INFINITY).has_value());
}

TEST(Image, CompositedKeepsTheBaseSizeAndFormat)
{
    const VImage red = fixtures::uniform(4, 4, {255, 0, 0, 255});
    struct Case
    {
        const char *name;
        VImage base;
        VImage overlay;
        QPoint at;
        QPoint inside; // a pixel under the overlay
        QPoint outside; // a pixel that keeps the base's value
        std::vector<double> expectedInside;
        int bands;
        int bits;
    };
    // The half-transparent case is a worked blend: alpha 128/255 ≈ 0.502 gives red 255 × 0.502 +
    // 100 × 0.498 ≈ 178 and green 100 × 0.498 ≈ 50. Grey and CMYK bases become three-band RGB
    // under a coloured overlay, an untagged multiband base counts as RGB, and a 16-bit base stays
    // 16-bit with the red scaled to 65535.
    const Case cases[] = {
        {"top left", fixtures::uniform(20, 10, {100, 100, 100}), red, {0, 0}, {0, 0}, {4, 4}, {255, 0, 0}, 3,
            8},
        {"half transparent", fixtures::uniform(20, 10, {100, 100, 100}),
            fixtures::uniform(4, 4, {255, 0, 0, 128}), {5, 5}, {6, 6}, {4, 4}, {178, 50, 50}, 3, 8},
        {"clipped at the top left", fixtures::uniform(20, 10, {100, 100, 100}), red, {-2, -2}, {1, 1}, {2, 2},
            {255, 0, 0}, 3, 8},
        {"clipped at the bottom right", fixtures::uniform(20, 10, {100, 100, 100}), red, {18, 8}, {19, 9},
            {17, 9}, {255, 0, 0}, 3, 8},
        {"16-bit with alpha",
            fixtures::uniform(20, 10, {0, 0, 0, 0}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16), red,
            {3, 3}, {3, 3}, {2, 2}, {65535, 0, 0, 65535}, 4, 16},
        {"grey under colour", fixtures::uniform(20, 10, {100}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W),
            red, {0, 0}, {0, 0}, {10, 5}, {255, 0, 0}, 3, 8},
        {"grey under grey", fixtures::uniform(20, 10, {100}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W),
            fixtures::uniform(4, 4, {0, 255}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W), {0, 0}, {0, 0},
            {10, 5}, {0}, 1, 8},
        {"untagged rgb",
            fixtures::uniform(20, 10, {100, 100, 100}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_MULTIBAND), red,
            {0, 0}, {0, 0}, {4, 4}, {255, 0, 0}, 3, 8},
        {"cmyk", fixtures::uniform(20, 10, {0, 0, 0, 0}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK), red,
            {0, 0}, {0, 0}, {10, 5}, {255, 0, 0}, 3, 8},
    };
    // Sequential images blend in one pass over the whole image, random ones only where covered:
    // both give the same result.
    for (const platform::PixelAccess access :
        {platform::PixelAccess::random, platform::PixelAccess::sequential}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // The same cases run under both pixel access modes.
            const Image base(c.base, access);
            const std::optional<Image> result = base.composited(Image(c.overlay), c.at.x(), c.at.y());
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->size(), base.size());
            EXPECT_EQ(result->pixelFormat().bands, c.bands);
            EXPECT_EQ(result->pixelFormat().bitsPerSample, c.bits);
            expectNear(fixtures::pixel(*result, c.inside.x(), c.inside.y()), c.expectedInside, 1.0);
            const std::vector<double> before = fixtures::pixel(base, c.outside.x(), c.outside.y());
            const std::vector<double> after = fixtures::pixel(*result, c.outside.x(), c.outside.y());
            // When the result has a different band count from the base, as for grey or CMYK under
            // colour, the outside pixel cannot be compared band for band, so the check is skipped;
            // otherwise it must match exactly.
            if (before.size() == after.size())
                expectNear(after, before, 0.0);
        }
    }

    const Image base(fixtures::uniform(20, 10, {100, 100, 100}));
    // An overlay placed wholly past the right edge of the 20-wide base still succeeds and leaves
    // every sample unchanged.
    const std::optional<Image> beside = base.composited(Image(red), 20, 0);
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(fixtures::samples(*beside), fixtures::samples(base));
}

TEST(Image, AnOverlayBringsItsColoursIntoTheBaseButNotItsProfileOrMetadata)
{
    const QByteArray p3 = fixtures::displayP3Profile();
    const QByteArray srgb = fixtures::srgbProfile();
    // An empty profile would leave the image untagged and quietly turn the P3 cases into untagged
    // ones.
    ASSERT_FALSE(p3.isEmpty());
    // A colour well inside both gamuts, yet far apart in their numbers.
    const std::vector<double> colour {100, 170, 120};
    // An empty profile means the image is left untagged.
    const auto tagged = [](const VImage &image, const QByteArray &profile) {
        return profile.isEmpty() ? image : fixtures::withProfile(image, profile);
    };
    struct Case
    {
        const char *name;
        QByteArray baseProfile;
        QByteArray overlayProfile;
        bool overlayAlpha;
        /// The profile the overlay's colour is seen in on the result.
        QByteArray seenIn;
    };
    const Case cases[] = {
        {"P3 overlay on an untagged base", {}, p3, false, srgb},
        {"P3 overlay with alpha on an untagged base", {}, p3, true, srgb},
        {"P3 overlay on a P3 base", p3, p3, false, p3},
        {"sRGB overlay on a P3 base", p3, srgb, false, p3},
        {"untagged overlay on a P3 base", p3, {}, false, p3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> overlayPixel = colour;
        if (c.overlayAlpha)
            overlayPixel.push_back(255);
        VImage overlay = tagged(fixtures::uniform(4, 4, overlayPixel), c.overlayProfile);
        // Metadata on the overlay, checked below to be absent from the result.
        overlay.set("png-comment-0-Title", "the mark's own");
        const Image base(tagged(fixtures::uniform(20, 10, {100, 100, 100}), c.baseProfile));
        const std::optional<Image> result = base.composited(Image(overlay), 0, 0);
        ASSERT_TRUE(result.has_value());
        // The result keeps the base's profile, including no profile for an untagged base.
        EXPECT_EQ(result->pixelFormat().iccProfile, c.baseProfile);
        // get_typeof gives 0 when the field is absent, so the overlay's metadata was not carried
        // over.
        EXPECT_EQ(result->vipsImage().get_typeof("png-comment-0-Title"), 0u);
        // An untagged overlay is read as already in the profile its colour is seen in, so its
        // numbers are expected as they stand.
        const QByteArray overlayProfile = c.overlayProfile.isEmpty() ? c.seenIn : c.overlayProfile;
        expectNear(
            fixtures::pixel(*result, 1, 1), fixtures::convertedColour(colour, overlayProfile, c.seenIn), 1.5);
    }
}

TEST(Image, CroppedToTheImage)
{
    const Image image(fixtures::numbered(6, 4));
    EXPECT_EQ(image.cropped(QRect(1, 1, 2, 2))->size(), QSize(2, 2));
    EXPECT_EQ(fixtures::pixel(*image.cropped(QRect(1, 1, 2, 2)), 0, 0), fixtures::pixel(image, 1, 1));
    // Clipped to the image: x from −3 becomes 0 to 5 and y runs from 2 to 3, giving 6×2.
    EXPECT_EQ(image.cropped(QRect(-3, 2, 100, 100))->size(), QSize(6, 2));
    // A rectangle starting at x = 6 lies wholly outside the 6-wide image, and a zero-width one is
    // empty; both give no result.
    EXPECT_FALSE(image.cropped(QRect(6, 0, 2, 2)).has_value());
    EXPECT_FALSE(image.cropped(QRect(0, 0, 0, 3)).has_value());
}

TEST(Image, ConvertsToAndFromQImage)
{
    QImage drawn(8, 6, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.fillRect(QRect(0, 0, 4, 6), QColor(200, 100, 0, 128));
    }
    const std::optional<Image> mark = Image::fromQImage(drawn);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->size(), QSize(8, 6));
    EXPECT_EQ(mark->pixelFormat().bands, 4);
    // The painted pixel is read back unpremultiplied, at its painted colour and half alpha, within
    // 1.
    expectNear(fixtures::pixel(*mark, 1, 1), {200, 100, 0, 128}, 1.0);
    EXPECT_EQ(fixtures::pixel(*mark, 6, 1)[3], 0.0);
    const QImage back = mark->toQImage();
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    // The round trip reproduces the stored pixels of the source exactly.
    EXPECT_EQ(back.pixel(1, 1), drawn.pixel(1, 1));
    EXPECT_EQ(back.pixel(6, 1), drawn.pixel(6, 1));

    QImage grey(5, 5, QImage::Format_Grayscale8);
    grey.fill(QColor(60, 60, 60));
    EXPECT_EQ(Image::fromQImage(grey)->pixelFormat().colorModel, ColorModel::grey);
    // A format without alpha gives three bands.
    QImage opaque(5, 5, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    EXPECT_EQ(fixtures::pixel(*Image::fromQImage(opaque), 4, 4), (std::vector<double> {1, 2, 3}));
    // A null QImage gives an empty result.
    EXPECT_FALSE(Image::fromQImage(QImage()).has_value());

    // Any pixel format comes out as 8-bit sRGB.
    const VImage formats[] = {
        fixtures::uniform(3, 3, {65535, 0, 0}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16),
        fixtures::uniform(3, 3, {255}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W),
        fixtures::uniform(3, 3, {0, 0, 0, 0}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK),
    };
    for (const VImage &format : formats) {
        const QImage converted = Image(format).toQImage();
        ASSERT_EQ(converted.size(), QSize(3, 3));
        EXPECT_EQ(qAlpha(converted.pixel(1, 1)), 255);
        EXPECT_GE(qRed(converted.pixel(1, 1)), 250);
    }
    // A default-constructed Image gives a null QImage.
    EXPECT_TRUE(Image().toQImage().isNull());
}

// A copy that can be stopped asks before every row of the result, so a stop is heeded after one
// row's worth of work, however large the source a scaled image pulls its rows from.
TEST(Image, ACancellableCopyStopsAtTheFirstYes)
{
    const Image numbered(fixtures::numbered(7, 10));
    // Shrinking 4000 rows to 40 makes each result row pull 100 source rows; .value() throws if the
    // scale fails.
    const Image scaledDown = Image(fixtures::uniform(40, 4000, {90, 20, 200})).scaled(4, 40).value();
    struct Case
    {
        const char *name;
        Image image;
        /// The question answered yes first; 0 for none.
        int yesAt;
        int questions;
    };
    const Case cases[] = {
        {"never stopped", numbered, 0, 10},
        {"stopped before the first row", numbered, 1, 1},
        {"stopped at the fourth row", numbered, 4, 4},
        {"a hundredth of the source per question", scaledDown, 0, 40},
        {"stopped inside a scaled image", scaledDown, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The callback counts each question and says yes only when the count reaches yesAt; since
        // the count starts at 1, a yesAt of 0 is never reached.
        const std::optional<Image> copy = c.image.copiedToMemory([&] { return ++asked == c.yesAt; });
        // An uninterrupted copy asks once per row, 10 for the 7×10 image and 40 for the scaled
        // one, and a stopped copy asks no further question after the yes.
        EXPECT_EQ(asked, c.questions);
        // A copy is returned only when it was never stopped.
        ASSERT_EQ(copy.has_value(), c.yesAt == 0);
        if (copy) {
            EXPECT_EQ(copy->size(), c.image.size());
            EXPECT_EQ(fixtures::samples(*copy), fixtures::samples(c.image));
            EXPECT_EQ(copy->pixelFormat().colorModel, c.image.pixelFormat().colorModel);
        }
    }
}
