/*
 * Writes JPEG and PNG fixtures with libvips for thumbnail tests. Both build a left-to-right colour
 * blend after starting libvips, and turn any libvips error into false after clearing its error
 * buffer.
 */
#include "support/ThumbnailFixtures.h"

#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <vector>

namespace testsupport {

namespace {

vips::VImage blend(int width, int height, const QColor &left, const QColor &right)
{
    // x / (width - 1) from 0 to 1, one band, then a per-band mix of the two colours.
    const vips::VImage ramp = vips::VImage::xyz(width, height)[0] / std::max(1, width - 1);
    const std::vector<double> a {double(left.red()), double(left.green()), double(left.blue())};
    const std::vector<double> b {double(right.red()), double(right.green()), double(right.blue())};
    std::vector<double> span(3);
    for (int i = 0; i < 3; ++i)
        span[i] = b[i] - a[i];
    // Each band becomes left + (right − left) × ramp: red 0 to 200 gives 100 at x = 2, before the
    // cast to bytes.
    vips::VImage rgb = vips::VImage::bandjoin({ramp, ramp, ramp}).linear(span, a).cast(VIPS_FORMAT_UCHAR);
    return rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

bool writeTestJpeg(const QString &path, int width, int height, const QColor &left, const QColor &right,
    int orientation, int quality)
{
    if (!platform::vipsRuntime::ensureStarted())
        return false;
    try {
        vips::VImage image = blend(width, height, left, right);
        if (orientation != 0) {
            // The copy gives the image its own header before the orientation is set on it.
            image = image.copy();
            image.set("orientation", orientation);
        }
        image.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", quality));
        return true;
    } catch (const vips::VError &) {
        // Cleared so the next failure's message does not carry this one.
        vips_error_clear();
        return false;
    }
}

bool writeTestPngWithAlpha(const QString &path, int width, int height, const QColor &colour)
{
    if (!platform::vipsRuntime::ensureStarted())
        return false;
    try {
        const vips::VImage rgb = blend(width, height, colour, colour);
        const vips::VImage alpha =
            (vips::VImage::xyz(width, height)[0] < width / 2).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR);
        rgb.bandjoin(alpha)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .pngsave(path.toUtf8().constData());
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

} // namespace testsupport
