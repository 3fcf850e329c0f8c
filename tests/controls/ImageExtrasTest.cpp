/*
 * Tests the crop-to-fill helpers, which scale a source until it covers a target and cut the
 * overhang from both sides. It also tests reading an animation's frames and total time from a
 * device or a file.
 */
#include "support/TestSupport.h"

#include "controls/KVImageExtras.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace KVImageExtras;

namespace {

TEST(ImageExtras, CropGeometryCoversTheTarget)
{
    // F and E are the scaled width and height, g and h the overhang per side, and k the scale. For
    // 400 × 200 into 45 × 30, the scale is the larger of 45 / 400 = 0.1125 and 30 / 200 = 0.15.
    // That gives 60 × 30 and (60 - 45) / 2 = 7.5 per side.
    const struct
    {
        QSizeF source, target;
        qreal F, E, g, h, k;
    } cases[] = {
        {{400, 200}, {45, 30}, 60, 30, 8, 0, 0.15}, // 7.5 rounds away from zero
        {{200, 400}, {45, 30}, 45, 90, 0, 30, 0.225},
        {{90, 60}, {45, 30}, 45, 30, 0, 0, 0.5},
    };
    for (const auto &c : cases) {
        const CropGeometry g = cropGeometry(c.source, c.target);
        EXPECT_DOUBLE_EQ(g.scaledWidth, c.F);
        EXPECT_DOUBLE_EQ(g.scaledHeight, c.E);
        EXPECT_DOUBLE_EQ(g.horizontalOverhang, c.g);
        EXPECT_DOUBLE_EQ(g.verticalOverhang, c.h);
        EXPECT_DOUBLE_EQ(g.scale, c.k);
    }
    const CropGeometry wide = cropGeometry({400, 200}, {45, 30});
    // The source rectangle is the target at source scale: 45 / 0.15 = 300 by 30 / 0.15 = 200. Its
    // x is the rounded overhang, 8 / 0.15 ≈ 53.33, rather than the centred 50.
    EXPECT_NEAR(wide.sourceRect.x(), 53.33, 0.01);
    EXPECT_DOUBLE_EQ(wide.sourceRect.width(), 300);
    EXPECT_DOUBLE_EQ(wide.sourceRect.height(), 200);
    // No area anywhere: nothing to crop, never a division by zero.
    EXPECT_TRUE(cropGeometry({0, 200}, {45, 30}).sourceRect.isEmpty());
    EXPECT_TRUE(cropGeometry({400, 200}, {45, 0}).sourceRect.isEmpty());
}

TEST(ImageExtras, CroppingKeepsTheMiddle)
{
    // Three vertical bands, red | green | blue, 300 x 100; cropped to 45 x 30 only green is left.
    QImage source(300, 100, QImage::Format_RGB32);
    QPainter painter(&source);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    painter.fillRect(200, 0, 100, 100, Qt::blue);
    painter.end();
    // The scale is 0.3, from the height, so the 300-wide image becomes 90 wide with 30 to cut per
    // side. In source pixels that is x 100 to 200, exactly the green band.
    const QImage cropped = croppedToFitSize(source, {30, 30});
    ASSERT_EQ(cropped.size(), QSize(30, 30));
    EXPECT_EQ(QColor(cropped.pixel(2, 15)), QColor(Qt::green));
    EXPECT_EQ(QColor(cropped.pixel(27, 15)), QColor(Qt::green));

    // The extra factor multiplies the pixel size and is kept as the image's device pixel ratio.
    const QImage sharp = croppedToFitSize(source, {30, 30}, 2.0);
    EXPECT_EQ(sharp.size(), QSize(60, 60));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_TRUE(croppedToFitSize(QImage(), {30, 30}).isNull());
    EXPECT_TRUE(croppedToFitSize(source, {0, 30}).isNull());
}

// A 1 x 1 animated GIF with `frames` frames.
QByteArray animatedGif(int frames)
{
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    gif += QByteArray::fromHex("21ff0b4e45545343415045322e300301000000");
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray::fromHex("21f904000a000000"); // 0.1 s per frame
        gif += QByteArray::fromHex("2c0000000001000100000202440100");
    }
    gif += QByteArray::fromHex("3b");
    return gif;
}

TEST(ImageExtras, FramesOfAnAnimation)
{
    QByteArray twenty = animatedGif(20);
    QBuffer buffer(&twenty);
    buffer.open(QIODevice::ReadOnly);
    const AnimationFrames frames = cgImageOfFrame(&buffer, 0.03);
    EXPECT_EQ(frames.frames.size(), 20);
    // 0.6 is 20 × 0.03, the per-frame time passed in, not the file's own frame delays.
    EXPECT_NEAR(frames.duration, 0.6, 1e-9);

    testsupport::TempDir dir;
    QImage still(4, 4, QImage::Format_RGB32);
    still.fill(Qt::red);
    ASSERT_TRUE(still.save(dir.file("still.png")));
    const AnimationFrames none = cgImageOfFrame(dir.file("still.png"), 0.03);
    EXPECT_TRUE(none.frames.isEmpty());
    EXPECT_EQ(none.duration, 0);
    EXPECT_TRUE(cgImageOfFrame(dir.file("missing.gif"), 0.03).frames.isEmpty());
}

} // namespace
