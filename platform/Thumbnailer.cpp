/*
 * Reads image headers and makes upright thumbnails, sending BMP files through Qt's QImageReader
 * and every other file through libvips. Each public method first requires a regular file. The vips
 * path starts the runtime and marks the calling thread, so that threadFinished later releases
 * libvips's per-thread state only where it was used. Vips errors are caught, the thread's error
 * buffer is cleared and an empty result is returned. Vips output is brought to 8-bit sRGB with
 * three or four bands and then copied into a QImage.
 */
#include "platform/Thumbnailer.h"

#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QFile>
#include <QImageReader>

#include <glib.h>

namespace platform {

namespace {

// Whether the calling thread has used libvips, which then keeps per-thread state to release.
thread_local bool threadUsedVips = false;

bool startVips()
{
    if (!vipsRuntime::ensureStarted())
        return false;
    // The flag is set only after the runtime has started, so threadFinished shuts down only
    // threads that actually reached libvips.
    threadUsedVips = true;
    return true;
}

// libvips reads BMP only through a loader we keep blocked; Qt's own reader takes these.
bool isQtOnlyFormat(const QString &path)
{
    return FileTypes::typeOfFile(path) == QLatin1String(FileTypes::bmp);
}

std::optional<Thumbnailer::Header> readHeaderWithQt(const QString &path)
{
    const std::unique_ptr<QFile> file = Files::openRegularFile(path);
    QImageReader reader(file.get());
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    // This path always reports orientation 0, and the size is the stored size before any
    // transform.
    return Thumbnailer::Header {size.width(), size.height(), 0};
}

QImage thumbnailWithQt(const QString &path, const QSize &maximumSize)
{
    const std::unique_ptr<QFile> file = Files::openRegularFile(path);
    QImageReader reader(file.get());
    // Applies the stored orientation so that the Qt path also returns an upright image.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Fits within the box with the aspect ratio kept: for example, 4000×3000 into 200×200 gives
    // 200×150. Smaller images are scaled up.
    image = image.scaled(maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                   : image.convertToFormat(QImage::Format_RGB888);
}

// Brings any vips image to 8-bit sRGB with three or four bands.
vips::VImage toEightBitSrgb(vips::VImage image)
{
    // The colourspace is converted before the cast, because a cast alone changes the sample type
    // without converting colour.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    return image;
}

QImage toQImage(const vips::VImage &image)
{
    const int bands = image.bands();
    // Any other band count gives a null image.
    if (bands != 3 && bands != 4)
        return {};
    size_t length = 0;
    void *pixels = image.write_to_memory(&length);
    const int width = image.width(), height = image.height();
    QImage result;
    // The buffer must hold tightly packed rows; for example, 200×150 with 3 bands must be 90000
    // bytes. A row stride of width × bands matches that packing.
    if (pixels && length == size_t(width) * size_t(height) * size_t(bands)) {
        const QImage view(static_cast<const uchar *>(pixels), width, height, qsizetype(width) * bands,
            bands == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        // The view only wraps the vips buffer, so a deep copy or conversion is made before g_free
        // releases the pixels. RGBA is premultiplied to match the promised format.
        result = bands == 3 ? view.copy() : view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    g_free(pixels);
    return result;
}

} // namespace

std::optional<Thumbnailer::Header> Thumbnailer::readHeader(const QString &path)
{
    if (!Files::isRegularFile(path))
        return std::nullopt;
    if (isQtOnlyFormat(path))
        return readHeaderWithQt(path);
    if (!startVips())
        return std::nullopt;
    try {
        // Opening is lazy, so only the header is read here and no pixels are decoded.
        const vips::VImage image = vips::VImage::new_from_file(NativePaths::toNative(path).constData(),
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        Header header {image.width(), image.height(), 0};
        if (image.get_typeof("orientation") != 0)
            header.orientation = image.get_int("orientation");
        // A missing orientation or one outside 1..8 is reported as 0.
        if (header.orientation < 1 || header.orientation > 8)
            header.orientation = 0;
        return header;
    } catch (const vips::VError &) {
        vips_error_clear();
        return std::nullopt;
    }
}

QImage Thumbnailer::imageWithPreviewOfFileAtPath(const QString &path, const QSize &maximumSize)
{
    if (maximumSize.isEmpty() || !Files::isRegularFile(path))
        return {};
    if (isQtOnlyFormat(path))
        return thumbnailWithQt(path, maximumSize);
    if (!startVips())
        return {};
    try {
        // VIPS_SIZE_BOTH lets the size go up or down to fit both limits. fail_on error makes a
        // damaged file throw instead of giving a partial picture.
        vips::VImage thumbnail =
            vips::VImage::thumbnail(NativePaths::toNative(path).constData(), maximumSize.width(),
                vips::VImage::option()
                    ->set("height", maximumSize.height())
                    ->set("size", VIPS_SIZE_BOTH)
                    ->set("fail_on", VIPS_FAIL_ON_ERROR));
        return toQImage(toEightBitSrgb(thumbnail));
    } catch (const vips::VError &) {
        vips_error_clear();
        return {};
    }
}

void Thumbnailer::threadFinished()
{
    // The flag is cleared so that a later call on the same thread does not repeat the shutdown
    // without new use.
    if (threadUsedVips)
        vips_thread_shutdown();
    threadUsedVips = false;
}

} // namespace platform
