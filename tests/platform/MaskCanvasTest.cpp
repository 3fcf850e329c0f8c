/*
 * Checks that MaskCanvas turns what is painted on its image into a one-colour overlay whose alpha
 * follows painted coverage scaled by an opacity. It also checks that takeOverlay hands the canvas
 * over once, and that empty sizes and non-number opacities give nothing.
 */
#include "platform/MaskCanvas.h"

#include "support/ImageFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using platform::MaskCanvas;

TEST(MaskCanvas, CoverageBecomesTheAlphaOfOneColour)
{
    // Rows of an odd width, unpadded: a rectangle drawn in any colour keeps only its coverage.
    MaskCanvas canvas(QSize(33, 7));
    ASSERT_FALSE(canvas.isNull());
    {
        QPainter painter(&canvas.image());
        painter.fillRect(QRect(10, 2, 5, 3), QColor(12, 200, 7));
        painter.fillRect(QRect(30, 0, 3, 7), QColor(0, 0, 0, 128));
    }
    // Opacity 0.5 on full coverage gives alpha 128, as at (12,3). The half-transparent black strip
    // covers by half, so (31,6) gets 64. The painted green never shows, because the RGB comes from
    // the given colour.
    const std::optional<platform::Image> overlay = canvas.takeOverlay({1, 0.5f, 0, 0.1f}, 0.5);
    ASSERT_TRUE(overlay.has_value());
    EXPECT_TRUE(canvas.isNull());
    EXPECT_EQ(overlay->size(), QSize(33, 7));
    EXPECT_EQ(overlay->pixelFormat().bands, 4);
    EXPECT_EQ(fixtures::pixel(*overlay, 12, 3), (std::vector<double> {255, 128, 0, 128}));
    EXPECT_EQ(fixtures::pixel(*overlay, 31, 6), (std::vector<double> {255, 128, 0, 64}));
    EXPECT_EQ(fixtures::pixel(*overlay, 0, 0), (std::vector<double> {255, 128, 0, 0}));
    // The rectangle spans x 10 to 14 and y 2 to 4, so (14,4) is its last covered pixel and (15,4)
    // lies outside.
    EXPECT_EQ(fixtures::pixel(*overlay, 14, 4)[3], 128);
    EXPECT_EQ(fixtures::pixel(*overlay, 15, 4)[3], 0);
    // The canvas is handed over once.
    EXPECT_FALSE(canvas.takeOverlay({1, 1, 1, 1}, 1).has_value());
}

TEST(MaskCanvas, RefusesEmptySizesAndOpacitiesThatAreNotNumbers)
{
    EXPECT_TRUE(MaskCanvas(QSize(0, 10)).isNull());
    EXPECT_TRUE(MaskCanvas(QSize(-5, 10)).isNull());
    MaskCanvas canvas(QSize(4, 4));
    EXPECT_FALSE(canvas.takeOverlay({1, 1, 1, 1}, std::nan("")).has_value());
    // Opacities beyond 0..1 are clamped.
    MaskCanvas full(QSize(2, 2));
    // With every pixel fully covered, an opacity of 4 clamped to 1 yields alpha 255.
    full.image().fill(0xff);
    EXPECT_EQ(
        fixtures::pixel(*full.takeOverlay({0, 0, 1, 1}, 4), 1, 1), (std::vector<double> {0, 0, 255, 255}));
}
