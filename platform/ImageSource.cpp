#include "platform/ImageSource.h"

#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/PlatformLog.h"
#include "platform/VipsCall.h"
#include "platform/VipsRuntime.h"

#include <QBuffer>
#include <QFile>

#include <QImageReader>
#include <QtDebug>

#include <cmath>

using vips::VImage;

namespace platform {

namespace {

bool isHeif(const QString &type)
{
    return type == QLatin1String(FileTypes::heic) || type == QLatin1String(FileTypes::heif);
}

// The libvips loader of a type; empty for types libvips must not read (BMP goes through Qt).
QByteArray vipsLoaderFor(const QString &type)
{
    if (type == QLatin1String(FileTypes::jpeg))
        return "jpegload";
    if (type == QLatin1String(FileTypes::png))
        return "pngload";
    if (type == QLatin1String(FileTypes::gif))
        return "gifload";
    if (type == QLatin1String(FileTypes::tiff))
        return "tiffload";
    if (isHeif(type))
        return "heifload";
    return QByteArray();
}

// The largest JPEG decoding reduction (1, 2, 4 or 8) whose result still covers `minimumSize`.
int jpegShrinkFactor(const QSize &size, const QSize &minimumSize)
{
    if (minimumSize.isEmpty())
        return 1;
    for (int factor : {8, 4, 2}) {
        if (size.width() / factor >= minimumSize.width() && size.height() / factor >= minimumSize.height())
            return factor;
    }
    return 1;
}

QByteArray readHead(const QString &path, qint64 length)
{
    const std::unique_ptr<QFile> file = Files::openRegularFile(path);
    return file ? file->read(length) : QByteArray();
}

quint32 littleEndian(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// Whether an uncompressed BMP holds all the rows its header announces. Qt's reader returns the
// rows it found and no error, which would turn a truncated file into a half-black photo.
bool bmpPixelDataIsComplete(const QByteArray &head, qint64 fileSize)
{
    if (head.size() < 34)
        return false;
    const quint32 pixelOffset = littleEndian(head, 10, 4);
    const quint32 infoSize = littleEndian(head, 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        width = littleEndian(head, 18, 2);
        height = littleEndian(head, 20, 2);
        bitsPerPixel = littleEndian(head, 24, 2);
    } else {
        width = qint32(littleEndian(head, 18, 4));
        height = qint32(littleEndian(head, 22, 4));
        bitsPerPixel = littleEndian(head, 28, 2);
        compression = littleEndian(head, 30, 4);
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed)
        return true; // run-length data has no fixed size; the decoder checks it
    const qint64 rowBytes = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
    return qint64(pixelOffset) + rowBytes * std::abs(height) <= fileSize;
}

QSize fittingSize(const QSize &size, const QSize &box)
{
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    if (scale >= 1.0)
        return size;
    return {std::max(1, int(std::lround(size.width() * scale))),
        std::max(1, int(std::lround(size.height() * scale)))};
}

// A copy of a freshly loaded `image` with a copy of its own of every blob field (the colour
// profile, EXIF, XMP ...). The HEIF loader lends its output blobs that point into memory it frees
// with itself, so that an image outliving the loader (copied to memory, kept after its source)
// would read freed memory; a copy taken while the loader is alive stays valid as long as the
// image.
VImage withOwnBlobs(const VImage &image)
{
    VImage owned = image.copy();
    VipsImage *fields = owned.get_image();
    char **names = vips_image_get_fields(fields);
    for (int i = 0; names && names[i]; ++i) {
        const void *data = nullptr;
        size_t length = 0;
        if (vips_image_get_typeof(fields, names[i]) == VIPS_TYPE_BLOB
            && vips_image_get_blob(fields, names[i], &data, &length) == 0)
            vips_image_set_blob_copy(fields, names[i], data, length);
    }
    g_strfreev(names);
    return owned;
}

} // namespace

std::optional<ImageSource> ImageSource::open(const QString &path)
{
    ImageSource source;
    source.m_path = path;
    if (!source.readHeader())
        return std::nullopt;
    return source;
}

std::optional<ImageSource> ImageSource::openData(const QByteArray &data)
{
    ImageSource source;
    source.m_data = data;
    if (data.isEmpty() || !source.readHeader())
        return std::nullopt;
    return source;
}

bool ImageSource::readHeader()
{
    const QString name = m_path.isEmpty() ? QStringLiteral("image data") : m_path;
    std::optional<QString> type;
    if (m_path.isEmpty()) {
        type = FileTypes::typeOfData(m_data.left(512));
    } else {
        type = FileTypes::typeOfFile(m_path);
    }
    if (!type) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Not an image of a supported type: %1").arg(name);
        return false;
    }
    m_info.typeIdentifier = *type;

    if (*type == QLatin1String(FileTypes::bmp)) {
        const QByteArray head = m_path.isEmpty() ? m_data.left(64) : readHead(m_path, 64);
        const std::optional<Files::FileStatus> file = m_path.isEmpty() ? std::nullopt : Files::status(m_path);
        const qint64 fileSize = m_path.isEmpty() ? m_data.size() : file ? file->size : 0;
        if (!bmpPixelDataIsComplete(head, fileSize)) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Cannot read the image %1: its pixel data is cut short").arg(name);
            return false;
        }
        QBuffer buffer(&m_data);
        const std::unique_ptr<QFile> opened = m_path.isEmpty() ? nullptr : Files::openRegularFile(m_path);
        QImageReader reader(m_path.isEmpty() ? static_cast<QIODevice *>(&buffer) : opened.get(), "bmp");
        if (!reader.canRead() || !reader.size().isValid()) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Cannot read the image %1: %2").arg(name, reader.errorString());
            return false;
        }
        const bool alpha =
            QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;
        m_info.size = reader.size();
        m_info.format = PixelFormat {alpha ? 4 : 3, 8, false, alpha, ColorModel::rgb, QByteArray()};
        m_info.orientation = 1;
        return true;
    }

    const std::optional<Image> header = loadWithVips(LoadOptions {});
    if (!header)
        return false;
    m_header = *header;
    m_info.size = m_header.size();
    m_info.format = m_header.pixelFormat();
    m_info.orientation = isHeif(*type) ? 1 : vips_image_get_orientation(m_header.vipsImage().get_image());
    return true;
}

std::optional<Image> ImageSource::loadWithVips(const LoadOptions &options, bool embeddedPreview) const
{
    if (!vipsRuntime::ensureStarted())
        return std::nullopt;
    const QByteArray loader = vipsLoaderFor(m_info.typeIdentifier) + (m_path.isEmpty() ? "_buffer" : "");
    const QString name = m_path.isEmpty() ? QStringLiteral("image data") : m_path;
    const bool isJpeg = m_info.typeIdentifier == QLatin1String(FileTypes::jpeg);
    const int shrink = isJpeg ? jpegShrinkFactor(m_info.size, options.minimumSize) : 1;
    const QByteArray what = QStringLiteral("Cannot read the image %1").arg(name).toUtf8();
    return vipsCall(what.constData(), [&] {
        VImage loaded;
        vips::VOption *arguments = VImage::option();
        if (m_path.isEmpty()) {
            VipsBlob *blob = vips_blob_copy(m_data.constData(), size_t(m_data.size()));
            arguments->set("buffer", blob);
            vips_area_unref(VIPS_AREA(blob));
        } else {
            arguments->set("filename", NativePaths::toNative(m_path).constData());
        }
        arguments
            ->set("access",
                options.access == PixelAccess::sequential ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM)
            ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        if (shrink > 1)
            arguments->set("shrink", shrink);
        if (embeddedPreview)
            arguments->set("thumbnail", true);
        VImage::call(loader.constData(), arguments->set("out", &loaded));
        VImage image = withOwnBlobs(loaded);
        // The decoder has already applied a HEIF file's rotation and mirroring.
        if (isHeif(m_info.typeIdentifier))
            image.set(VIPS_META_ORIENTATION, 1);
        return Image(image, options.access);
    });
}

std::optional<Image> ImageSource::loadWithQt() const
{
    QByteArray data = m_data;
    QBuffer buffer(&data);
    const std::unique_ptr<QFile> opened = m_path.isEmpty() ? nullptr : Files::openRegularFile(m_path);
    QImageReader reader(m_path.isEmpty() ? static_cast<QIODevice *>(&buffer) : opened.get(), "bmp");
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot read the image %1: %2")
                   .arg(m_path.isEmpty() ? QStringLiteral("image data") : m_path, reader.errorString());
        return std::nullopt;
    }
    // Keep the bands the header promised: colour, with alpha only when the format has one.
    if (decoded.format() == QImage::Format_Grayscale8 || !decoded.hasAlphaChannel())
        decoded = decoded.convertToFormat(QImage::Format_RGB888);
    return Image::fromQImage(decoded);
}

std::optional<Image> ImageSource::image(const LoadOptions &options) const
{
    if (m_info.typeIdentifier == QLatin1String(FileTypes::bmp))
        return loadWithQt();
    const bool defaults = options.access == PixelAccess::random
        && (options.minimumSize.isEmpty() || m_info.typeIdentifier != QLatin1String(FileTypes::jpeg));
    if (defaults && !m_header.isNull())
        return m_header;
    return loadWithVips(options);
}

bool ImageSource::decodesCompletely() const
{
    // The smallest decode the type allows still reads every byte of the pixel data.
    const std::optional<Image> decoded = image(LoadOptions {PixelAccess::sequential, QSize(1, 1)});
    if (!decoded)
        return false;
    const QByteArray what = QStringLiteral("Cannot decode the image %1")
                                .arg(m_path.isEmpty() ? QStringLiteral("image data") : m_path)
                                .toUtf8();
    return vipsCall(what.constData(), [&] {
        decoded->vipsImage().avg();
        return true;
    }).value_or(false);
}

std::optional<Image> ImageSource::thumbnail(const QSize &box) const
{
    if (box.isEmpty())
        return std::nullopt;
    const QSize target = fittingSize(m_info.size, box);
    const std::optional<Image> decoded = image(LoadOptions {PixelAccess::sequential, target});
    if (!decoded)
        return std::nullopt;
    return decoded->scaled(target.width(), target.height());
}

std::optional<Image> ImageSource::embeddedPreview() const
{
    if (!isHeif(m_info.typeIdentifier))
        return std::nullopt;
    // The loader gives the main image when the file embeds no preview: only a smaller one counts.
    const std::optional<Image> preview = loadWithVips(LoadOptions {}, true);
    if (!preview || preview->size().isEmpty() || preview->width() >= m_info.size.width()
        || preview->height() >= m_info.size.height())
        return std::nullopt;
    // Decoded here, so that a damaged preview shows as none rather than failing later.
    return preview->copiedToMemory();
}

} // namespace platform
