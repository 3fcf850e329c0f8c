/*
 * Finds the bounding rectangle of the pixels of a QImage that pass a per-pixel test: alpha above a
 * threshold, or a colour farther than a tolerance from a background. The shared boxOf walks every
 * pixel and grows the rectangle, and each caller first converts the image to a format it can read
 * directly.
 */
#include "support/InkBox.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

template<typename Predicate>
QRect boxOf(const QImage &image, Predicate isInk)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(x, y))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

QRect inkBox(const QImage &image, int threshold)
{
    // Alpha8 stores one alpha byte per pixel, which is read as it is. Every other format is
    // converted to 32-bit ARGB so that alpha sits in a known place.
    if (image.format() == QImage::Format_Alpha8)
        return boxOf(image, [&](int x, int y) { return image.constScanLine(y)[x] > threshold; });
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return boxOf(argb, [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x]) > threshold;
    });
}

QRect changedBox(const QImage &image, QRgb background, int tolerance)
{
    // Non-premultiplied ARGB32 keeps the colour channels unscaled by alpha, so they compare
    // directly with `background`.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return boxOf(argb, [&](int x, int y) {
        const QRgb pixel = reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x];
        return std::abs(qRed(pixel) - qRed(background)) > tolerance
            || std::abs(qGreen(pixel) - qGreen(background)) > tolerance
            || std::abs(qBlue(pixel) - qBlue(background)) > tolerance
            || std::abs(qAlpha(pixel) - qAlpha(background)) > tolerance;
    });
}

} // namespace testsupport
