/*
 * Checks that compositing a six-watermark stack through the shared KVImageProcessor gives
 * identical pixels whether done on one thread or on eight at once. The test first composites each
 * of eight uniform photos serially to get reference images. Then eight threads each composite
 * every photo, reading the same photos and stack and using the processor returned by shared().
 * Each thread writes only its own result list, and the lists are compared with the references
 * after every thread has joined.
 */
#include "engine/KVImageProcessor.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The stack mixes every watermark kind used here: text, image, datestamp, proportional text and
// script. `picture` is the file the image watermark loads. The returned order is the order
// `composited` applies them.
std::vector<KVWatermark> watermarkStack(const QString &picture)
{
    KVWatermark text;
    text.setText(QStringLiteral("Threads\nand lines"));
    text.setFontName(QStringLiteral("ArialMT"));
    text.setFontSize(28.5);
    text.setIsUnderline(true);
    text.setRotationAngle(30);
    text.setRelativePosition(QPointF(0.1, 0.9));

    KVWatermark image;
    image.setType(KVWatermarkType::image);
    image.setImagePath(picture);
    image.setImageWidth(60);
    image.setImageHeight(30);
    image.setOpacity(0.7);
    image.setRotationAngle(45);
    image.setRelativePosition(QPointF(0.8, 0.2));

    KVWatermark stamp;
    stamp.setType(KVWatermarkType::datestamp);
    stamp.setFontName(QStringLiteral("DejaVuSans-Bold"));
    stamp.setFontSize(20);
    stamp.setRelativePosition(QPointF(1, 1));

    // Copied from `text`, so it keeps the two-line text, font and underline. Clearing the relative
    // position leaves its placement without an explicit point.
    KVWatermark proportional = text;
    proportional.setAdjustsSizeProportionallyToImage(true);
    proportional.setSizeProportion(0.4);
    proportional.setRotationAngle(-10);
    proportional.setRelativePosition(std::nullopt);

    KVWatermark script;
    script.setType(KVWatermarkType::script);
    script.setText(QStringLiteral("Script watermark"));
    script.setFontSize(14);
    script.setRotationAngle(30);
    script.setOpacity(0.3);

    // Copied from `script`, so only the size and angle differ, with the opacity of 0.3 kept.
    KVWatermark largeScript = script;
    largeScript.setFontSize(60);
    largeScript.setRotationAngle(100);

    return {text, image, stamp, proportional, script, largeScript};
}

// Each applyWatermark result is the input to the next watermark, so the stack's order changes the
// pixels. The result is converted to QImage so that `==` compares pixel data.
QImage composited(const std::vector<KVWatermark> &stack, const platform::Image &photo, const QString &path)
{
    platform::Image result = photo;
    for (const KVWatermark &watermark : stack)
        result = KVImageProcessor::shared().applyWatermark(watermark, result, path);
    return result.toQImage();
}

} // namespace

TEST(KVImageProcessor, EightWorkerThreadsGiveTheSamePixelsAsOneByOne)
{
    const testsupport::TempDir dir;
    const QString picture = fixtures::write(fixtures::uniform(40, 20, {0, 200, 0, 255})
                                                .insert(fixtures::uniform(20, 10, {0, 0, 200, 128}), 10, 5),
        dir.file(QStringLiteral("mark.png")));
    const std::vector<KVWatermark> stack = watermarkStack(picture);
    const QString photoPath = dir.file(QStringLiteral("no date.jpg"));

    std::vector<platform::Image> photos;
    std::vector<QImage> expected;
    for (int i = 0; i < 8; ++i) {
        // Every photo has a different size and colour: photo 0 is 300 x 200 with red 40, and photo
        // 7 is 559 x 361 with red 180.
        photos.emplace_back(fixtures::uniform(300 + 37 * i, 200 + 23 * i, {40.0 + 20 * i, 90, 160}));
        expected.push_back(composited(stack, photos.back(), photoPath));
        ASSERT_FALSE(expected.back().isNull());
    }

    // The outer vector is sized before any thread starts, so it never reallocates. Each worker
    // then pushes only into its own inner vector, and no two threads write the same container.
    std::vector<std::vector<QImage>> results(8);
    std::vector<std::thread> workers;
    for (size_t worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&, worker] {
            // Every worker composites every photo, each starting at another one.
            for (size_t k = 0; k < photos.size(); ++k) {
                // The rotation makes each worker start on a different photo. For example, worker 3
                // does photos 3, 4, …, 7, 0, 1, 2, so at any moment the threads are mostly on
                // different photos.
                const size_t i = (worker + k) % photos.size();
                results[worker].push_back(composited(stack, photos[i], photoPath));
            }
        });
    }
    // Results are read only after every join, which orders the workers' writes before the checks.
    for (std::thread &worker : workers)
        worker.join();
    for (size_t worker = 0; worker < 8; ++worker) {
        for (size_t k = 0; k < photos.size(); ++k)
            EXPECT_TRUE(results[worker][k] == expected[(worker + k) % photos.size()]) << worker << " " << k;
    }
}
