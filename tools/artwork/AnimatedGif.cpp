/*
 * Turns a list of equal-size Qt images into one looping GIF through libvips. The frames are
 * painted one below another into a single tall RGBA strip. libvips reads that strip as a
 * multi-page image split by its page height, with one delay per frame. A libvips error is printed
 * on standard error and answered with false.
 */
#include "AnimatedGif.h"

#include <QPainter>

#include <vips/vips8>

#include <cstdio>
#include <vector>

bool writeAnimatedGif(const QList<QImage> &frames, int frameDelayMs, const QString &path)
{
    if (frames.isEmpty())
        return false;
    const QSize size = frames.first().size();
    // Each frame gets a slot the first frame's height tall, e.g. three 320 × 200 frames make a 320
    // × 600 strip.
    QImage strip(size.width(), size.height() * int(frames.size()), QImage::Format_RGBA8888);
    QPainter painter(&strip);
    for (int frame = 0; frame < frames.size(); ++frame)
        painter.drawImage(0, frame * size.height(), frames.at(frame));
    painter.end();
    try {
        vips::VImage image = vips::VImage::new_from_memory(
            strip.bits(), size_t(strip.sizeInBytes()), strip.width(), strip.height(), 4, VIPS_FORMAT_UCHAR);
        // Opaque frames: the alpha band is dropped, and the bands are plain sRGB.
        image = image.extract_band(0, vips::VImage::option()->set("n", 3))
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                    .copy_memory();
        // The page height is what splits the strip back into GIF frames.
        image.set("page-height", size.height());
        image.set("delay", std::vector<int>(size_t(frames.size()), frameDelayMs));
        image.set("loop", 0);
        image.gifsave(path.toLocal8Bit().constData(),
            vips::VImage::option()->set("effort", 10)->set("dither", 0.0)->set("bitdepth", 6));
    } catch (const vips::VError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
        return false;
    }
    return true;
}
