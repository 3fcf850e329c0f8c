/*
 * Turns a watermark picture's bytes into a deflate-compressed TIFF with its orientation applied
 * and its EXIF, XMP and IPTC data removed. fromFile checks the path and a size cap, then hands the
 * bytes to fromData. fromData sends buffers starting with "BM" through Qt's decoder into vips, and
 * accepts other buffers only when libvips picks one of the listed raster loaders. Truncated input
 * and dimensions that WatermarkPictureLimit refuses give none. Vips errors are logged and give
 * none.
 */
#include "platform/TiffRepresentation.h"

#include "platform/ImageSource.h"
#include "platform/PlatformLog.h"
#include "platform/VipsRuntime.h"
#include "platform/WatermarkPictureLimit.h"

#include <vips/vips8>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtDebug>

#include <array>
#include <cstring>

namespace platform::TiffRepresentation {

namespace {

// 2^30 bytes (1 GiB), checked before reading so that a larger file is never read into memory.
constexpr qint64 maximumFileSize = qint64(1) << 30;

// The loader classes libvips names for buffers it recognises.
constexpr std::array rasterLoaders = {
    "VipsForeignLoadJpegBuffer",
    "VipsForeignLoadPngBuffer",
    "VipsForeignLoadSpngBuffer",
    "VipsForeignLoadNsgifBuffer",
    "VipsForeignLoadGifBuffer",
    "VipsForeignLoadTiffBuffer",
    "VipsForeignLoadHeifBuffer",
    "VipsForeignLoadWebpBuffer",
};

bool isAcceptableSize(int width, int height)
{
    return WatermarkPictureLimit::allows(QSize(width, height));
}

bool isRasterLoader(const char *loader)
{
    // A null name means libvips recognised no loader for the buffer.
    if (!loader)
        return false;
    for (const char *name : rasterLoaders) {
        if (std::strcmp(loader, name) == 0)
            return true;
    }
    return false;
}

std::optional<QByteArray> tiffOf(vips::VImage image)
{
    // autorot stores upright pixels. copy gives a separate image, so the metadata fields can be
    // removed without touching the caller's image.
    image = image.autorot().copy();
    for (const char *field : {"exif-data", "xmp-data", "iptc-data"})
        image.remove(field);
    VipsBlob *blob = image.tiffsave_buffer(vips::VImage::option()
                                               ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                                               ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL));
    size_t length = 0;
    // The blob's bytes are copied into the QByteArray before the blob reference is dropped.
    const void *bytes = vips_blob_get(blob, &length);
    QByteArray tiff(static_cast<const char *>(bytes), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return tiff;
}

// libvips reads BMP only through a loader we keep blocked, so BMP goes through Qt's codec.
std::optional<QByteArray> tiffOfBmp(const QByteArray &bytes)
{
    // Qt's reader gives the rows it found without an error; a BMP cut short is refused first.
    if (!ImageSource::openData(bytes))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "bmp");
    // The size is read from the header before decoding, so an oversized picture is refused without
    // decoding its pixels.
    const QSize size = reader.size();
    if (!isAcceptableSize(size.width(), size.height()))
        return std::nullopt;
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    const bool hasAlpha = decoded.hasAlphaChannel();
    // Always four 8-bit bands, so the buffer layout is known: width × 4 is already 32-bit aligned,
    // so the rows are packed as new_from_memory expects. Alpha is dropped afterwards when the
    // source had none.
    QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
    vips::VImage image = vips::VImage::new_from_memory(
        rgba.bits(), size_t(rgba.sizeInBytes()), rgba.width(), rgba.height(), 4, VIPS_FORMAT_UCHAR);
    if (!hasAlpha)
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    // Marks the bands as sRGB so the TIFF is written as a colour image.
    image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return tiffOf(image); // written before `rgba` goes away
}

} // namespace

std::optional<QByteArray> fromData(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !vipsRuntime::ensureStarted())
        return std::nullopt;
    try {
        // The magic bytes are checked before the loader lookup, since BMP never reaches a vips
        // loader.
        if (bytes.startsWith("BM"))
            return tiffOfBmp(bytes);
        const char *loader = vips_foreign_find_load_buffer(bytes.constData(), size_t(bytes.size()));
        // Any loader outside the list gives none, and the lookup's error message is cleared.
        if (!isRasterLoader(loader)) {
            vips_error_clear();
            return std::nullopt;
        }
        // A picture cut short is refused rather than stored with its missing rows filled in.
        vips::VImage image = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "",
            vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        // The vips image is lazy, so the dimensions are checked before any pixels are decoded.
        if (!isAcceptableSize(image.width(), image.height()))
            return std::nullopt;
        return tiffOf(image);
    } catch (const vips::VError &error) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Watermark image cannot be converted: %1")
                                               .arg(QString::fromUtf8(error.what()).trimmed());
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<QByteArray> fromFile(const QString &path)
{
    const QFileInfo info(path);
    // An empty path, a path that is not a file, or a file above the cap gives none before the file
    // is opened.
    if (path.isEmpty() || !info.isFile() || info.size() > maximumFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A failed read gives empty bytes, which fromData turns into none.
    return fromData(file.readAll());
}

} // namespace platform::TiffRepresentation
