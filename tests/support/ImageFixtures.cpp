/*
 * Builds small test images with libvips, writes them to disk, adds EXIF text with exiv2, and reads
 * pixel values back from platform::Image. Each function that constructs or edits an image starts
 * the libvips or exiv2 runtime first, so it works regardless of which test runs first.
 */
#include "support/ImageFixtures.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/VipsRuntime.h"

#include <QFile>

#include <stdexcept>

namespace fixtures {

vips::VImage uniform(int width, int height, const std::vector<double> &pixel, VipsBandFormat format,
    VipsInterpretation interpretation)
{
    platform::vipsRuntime::ensureStarted();
    // black gives a one-band image of the right size. new_from_image then makes an image of the
    // same size and format filled with the constant `pixel`, one band per value, so {255, 0, 0}
    // yields a 3-band red image.
    return vips::VImage::black(width, height)
        .cast(format)
        .new_from_image(pixel)
        .copy(vips::VImage::option()->set("interpretation", interpretation));
}

vips::VImage numbered(int width, int height)
{
    platform::vipsRuntime::ensureStarted();
    const vips::VImage xy = vips::VImage::xyz(width, height);
    // Band 0 of xyz is x and band 1 is y. For example, pixel (2, 1) gets 2 + (1 + 1) × 10 = 22.
    return (xy[0] + (xy[1] + 1) * 10)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
}

QString write(const vips::VImage &image, const QString &path, const char *options)
{
    // libvips reads save options from square brackets after the file name, e.g. "out.jpg[Q=90]",
    // so the options are appended to the encoded path.
    image.write_to_file((QFile::encodeName(path) + options).constData());
    return path;
}

void writeExif(const QString &path, std::initializer_list<std::pair<const char *, const char *>> entries,
    int orientation)
{
    platform::exiv2Runtime::ensureStarted();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    // Each value is stored as a string, whatever type the key normally has.
    for (const auto &[key, value] : entries)
        exif[key] = std::string(value);
    if (orientation > 0)
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    image->writeMetadata();
}

std::vector<double> pixel(const platform::Image &image, int x, int y)
{
    return image.vipsImage().getpoint(x, y);
}

std::vector<double> samples(const platform::Image &image)
{
    // Casting to double first gives one fixed element size for every band format, so the byte
    // count divides evenly into samples.
    const vips::VImage values = image.vipsImage().cast(VIPS_FORMAT_DOUBLE);
    size_t size = 0;
    void *memory = values.write_to_memory(&size);
    const auto *begin = static_cast<const double *>(memory);
    std::vector<double> result(begin, begin + size / sizeof(double));
    g_free(memory);
    return result;
}

} // namespace fixtures
