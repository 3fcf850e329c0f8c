/*
 * Checks the watermark geometry helpers: rounding halves away from zero, folding angles into [0,
 * 360), half-open rectangle tests, the bounding box of a turned size in exact and whole-pixel
 * units, placement from a relative position, sizing a picture against one side of a photo, and
 * whether a turned mark overlaps the photo. Each test runs a table of cases through one helper and
 * compares exact or near results.
 */
#include "model/WatermarkGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace watermarkGeometry;

TEST(WatermarkGeometry, RoundingAnglesAndHalfOpenRectangles)
{
    // Halves move away from zero, so 2.5 gives 3 and −2.5 gives −3, not the even 2 and −2; 1.49
    // still drops to 1.
    const std::pair<double, double> rounding[] = {
        {2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {1.49, 1}, {2.0, 2}};
    for (const auto &[value, expected] : rounding)
        EXPECT_EQ(roundHalfAwayFromZero(value), expected) << value;

    // Results lie in [0, 360): −30 gives 330, 370 gives 10 and 360 gives 0. A tiny negative such
    // as −1e-20 must give 0 rather than 360, and NaN or infinity fall back to 0.
    const std::pair<double, double> angles[] = {{0, 0}, {370, 10}, {-30, 330}, {360, 0}, {-720, 0},
        {-1e-20, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto &[angle, expected] : angles)
        EXPECT_EQ(normalizedAngle(angle), expected) << angle;

    // The rectangle spans x 10 to 40 and y 20 to 60. Its left and top edges count as inside, its
    // right and bottom edges do not, so (40, 30) and (20, 60) are outside.
    const QRectF rect(10, 20, 30, 40);
    EXPECT_TRUE(pointInRect({10, 20}, rect));
    EXPECT_TRUE(pointInRect({39.999, 59.999}, rect));
    EXPECT_FALSE(pointInRect({40, 30}, rect));
    EXPECT_FALSE(pointInRect({20, 60}, rect));
    EXPECT_FALSE(pointInRect({9.999, 30}, rect));
}

TEST(WatermarkGeometry, RotatedBoxes)
{
    struct Case
    {
        double angle;
        QSizeF expected;
        QSize pixels;
    };
    // At 45° the box is 200·cos45 + 100·sin45 = 150√2 ≈ 212.13 on each side, which the pixel box
    // raises to 213. At 30° it is 200·0.866 + 100·0.5 ≈ 223.2 wide, giving 224, and 100 + 86.6 ≈
    // 186.6 high, giving 187.
    const Case cases[] = {
        {0, {200, 100}, {200, 100}},
        {90, {100, 200}, {100, 200}},
        {-90, {100, 200}, {100, 200}},
        {180, {200, 100}, {200, 100}},
        {450, {100, 200}, {100, 200}},
        {45, {150 * M_SQRT2, 150 * M_SQRT2}, {213, 213}},
        {30, {200 * std::cos(M_PI / 6) + 50, 100 + 100 * std::cos(M_PI / 6)}, {224, 187}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        const QSizeF box = rotatedBoxSize({200, 100}, c.angle);
        EXPECT_NEAR(box.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(box.height(), c.expected.height(), 1e-9);
        EXPECT_EQ(rotatedPixelBoxSize({200, 100}, c.angle), c.pixels);
    }
    // An empty size still yields a 1 × 1 pixel box rather than 0 × 0.
    EXPECT_EQ(rotatedPixelBoxSize({0, 0}, 30), QSize(1, 1));
}

TEST(WatermarkGeometry, PlacementFromTheRelativePosition)
{
    // A 100 × 50 box on a 400 × 300 photo; y is measured from the top.
    const QSize photo(400, 300);
    const QSize box(100, 50);
    struct Case
    {
        const char *name;
        std::optional<QPointF> relative;
        QPoint expected;
    };
    // Inside 0 to 1 the relative position is a share of the free space, photo minus box (300 ×
    // 250), so (0.25, 0.1) gives (75, 25). Beyond that range the overshoot counts in box sizes:
    // 1.25 gives 300 + 0.25·100 = 325, and −0.5 gives −50 and −25. A y of −0.01 gives −0.5, which
    // rounds to −1. NaN centres only that axis, and huge values are clamped to ±2^30.
    const Case cases[] = {
        {"absent: centred", std::nullopt, {150, 125}},
        {"top left", QPointF(0, 0), {0, 0}},
        {"bottom right", QPointF(1, 1), {300, 250}},
        {"a fraction of the free space", QPointF(0.25, 0.1), {75, 25}},
        {"a quarter of the box beyond the right edge", QPointF(1.25, 0.5), {325, 125}},
        {"half the box beyond the left and top edges", QPointF(-0.5, -0.5), {-50, -25}},
        {"halves round away from zero", QPointF(0.0025, -0.01), {1, -1}},
        {"not a number centres", QPointF(std::nan(""), 0), {150, 0}},
        {"absurdly far stays in range", QPointF(1e300, -1e300), {1 << 30, -(1 << 30)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelPlacement(c.relative, photo, box), c.expected) << c.name;

    // A box larger than the photo is centred and overhangs both sides equally.
    EXPECT_EQ(pixelPlacement(std::nullopt, {100, 100}, {300, 140}), QPoint(-100, -20));
    // The unrounded variant keeps fractions: half of the free 81 × 80 is (40.5, 40).
    EXPECT_EQ(placement(QPointF(0.5, 0.5), {101, 100}, {20, 20}), QPointF(40.5, 40));
}

TEST(WatermarkGeometry, ProportionalImageSizes)
{
    // 0.25 of a 4000-pixel-wide photo; the height follows the 300 × 200 aspect, rounded.
    EXPECT_EQ(proportionalImageSize({300, 200}, {4000, 3000}, 0.25, true), QSizeF(1000, 667));
    // Against the height: the width follows.
    EXPECT_EQ(proportionalImageSize({300, 200}, {4000, 3000}, 0.1, false), QSizeF(450, 300));
    // The width, 0.5 · 1001 = 500.5, stays fractional, while the height follows the 3 : 2 aspect,
    // 500.5 · 2 / 3 ≈ 333.67, and is rounded to 334.
    EXPECT_EQ(proportionalImageSize({3, 2}, {1001, 10}, 0.5, true), QSizeF(500.5, 334));
}

TEST(WatermarkGeometry, AMarkMeetsThePhotoOnlyWhereSomeOfItLiesOverIt)
{
    // A 100 × 20 mark on a 400 × 300 photo.
    const QSizeF photo(400, 300);
    const QSizeF mark(100, 20);
    struct Case
    {
        const char *name;
        QPointF centre;
        double angle;
        bool meets;
    };
    // Meeting needs overlap, not contact. At x −50 the 100-wide mark spans −100 to 0 and only
    // touches the photo, while −49 puts one pixel over it. Turned 90° the mark is 20 wide, so a
    // centre at 420 spans 410 to 430 and misses the 400-wide photo, but 409 spans 399 to 419. A
    // NaN centre never meets.
    const Case cases[] = {
        {"centred", {200, 150}, 0, true},
        {"one pixel over the left edge", {-49, 150}, 0, true},
        {"touching the left edge from outside", {-50, 150}, 0, false},
        {"wholly past the top-left corner (relative position -1)", {-50, -10}, 0, false},
        {"wholly below the photo", {200, 311}, 0, false},
        {"turned upright: the box fits past the right edge", {420, 150}, 90, false},
        {"turned upright: one pixel over the right edge", {409, 150}, 90, true},
        // Turned either way, the turned box overlaps the photo's corner; only one mark reaches it.
        {"turned towards the photo, the mark reaches over its corner", {-30, -30}, 45, true},
        {"turned across it, the mark lies beside the corner", {-30, -30}, -45, false},
        {"not a number", {std::nan(""), 150}, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markMeetsPhoto(photo, c.centre, mark, c.angle), c.meets) << c.name;
}
