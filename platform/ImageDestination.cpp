/*
 * Writes an image to a bitmap file of a chosen type through a temporary file that is committed
 * only after every step succeeds. `write` starts libvips and refuses a null, empty or already
 * cancelled request. It then reduces the pixels to what the type can store (`storablePixels`),
 * drops the loader's metadata and sets the resolution (`withOutputFields`), and hands the result
 * to one writer per type. Writers report problems by throwing `Failure` or letting a
 * `vips::VError` escape; `write` catches both, turns them into a message, and returns before
 * committing. Cancellation is polled before writing, during it (through `KillWhenCancelled` and
 * the row callbacks) and after it.
 */
#include "platform/ImageDestination.h"

#include "platform/BmpEncoder.h"
#include "platform/Files.h"
#include "platform/GifEncoder.h"
#include "platform/IccProfile.h"
#include "platform/JpegCodec.h"
#include "platform/JpegXmp.h"
#include "platform/NativePaths.h"
#include "platform/OutputFileStreams.h"
#include "platform/PlatformLog.h"
#include "platform/TemporaryOutputFile.h"
#include "platform/VipsRuntime.h"

#include <QFile>
#include <QtDebug>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace platform::ImageDestination {

namespace {

using vips::VImage;

// Resolution in dots per inch used when the properties give none. libvips keeps resolution in
// pixels per millimetre, so 72 becomes 72 / 25.4 ≈ 2.835 below.
constexpr double defaultDpi = 72.0;
// The explicit length keeps both NUL bytes, which a plain C string would cut off.
const QByteArray exifHeader("Exif\0\0", 6);
// 14 bytes, so the trailing NUL is part of the header.
const QByteArray photoshopHeader("Photoshop 3.0\0", 14);

// Thrown by the writers below and caught only in `write`, which passes `message` to the caller.
struct Failure
{
    QString message;
};

bool cancelled(const DestinationOptions &options)
{
    // Without a callback the write is never cancelled.
    return options.isCancelled && options.isCancelled();
}

// Why an encoder's write into `file` failed. Every byte it writes goes through the file, which
// keeps the system's answer to that very write; the library's own error text is shared by every
// thread and may be another photo's.
QString libraryWriteFailure(const TemporaryOutputFile &file)
{
    return file.failureReason(QStringLiteral("the output file cannot be written"));
}

bool isGreyInterpretation(VipsInterpretation interpretation)
{
    return interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16;
}

// The pixels reduced to what the file type can store: depth, colour family and alpha.
VImage storablePixels(const VImage &image, BitmapFileType type)
{
    // Relabels the pixels with the interpretation libvips guesses from their bands and format, so
    // the decisions below do not rest on a loader's tag that may not match. The pixel values are
    // not changed.
    VImage pixels = image.copy(VImage::option()->set("interpretation", image.guess_interpretation()));
    VipsInterpretation interpretation = pixels.interpretation();
    // These three types store only 8-bit samples.
    const bool eightBitOnly =
        type == BitmapFileType::JPEG || type == BitmapFileType::BMP || type == BitmapFileType::GIF;
    // CMYK survives only at 8 bits and only for JPEG or TIFF; every other image becomes grey or
    // RGB.
    const bool keepsCmyk = interpretation == VIPS_INTERPRETATION_CMYK && pixels.format() == VIPS_FORMAT_UCHAR
        && (type == BitmapFileType::JPEG || type == BitmapFileType::TIFF);
    if (!keepsCmyk) {
        const bool grey = isGreyInterpretation(interpretation);
        const bool wide = pixels.format() != VIPS_FORMAT_UCHAR && !eightBitOnly;
        // Example: 16-bit RGB going to PNG is not grey and is wide, so the target is RGB16 in
        // USHORT. The same image going to JPEG is not wide, so the target is sRGB in UCHAR.
        const VipsInterpretation target = grey
            ? (wide ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
            : (wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        // `colourspace` also brings formats other than 8 or 16 bit (float, for instance) into
        // range. It is skipped only when the family already matches and the samples are 8 or 16
        // bit.
        if (interpretation != target
            || (pixels.format() != VIPS_FORMAT_UCHAR && pixels.format() != VIPS_FORMAT_USHORT))
            pixels = pixels.colourspace(target);
        const VipsBandFormat format =
            target == VIPS_INTERPRETATION_GREY16 || target == VIPS_INTERPRETATION_RGB16 ? VIPS_FORMAT_USHORT
                                                                                        : VIPS_FORMAT_UCHAR;
        // Catches the case where the family already matched but the depth did not.
        if (pixels.format() != format)
            pixels = pixels.cast(format);
        interpretation = target;
    }
    // Both types are written without alpha, so transparent parts are flattened onto black.
    // `max_alpha` is 255 because the samples are 8 bit by this point.
    if ((type == BitmapFileType::JPEG || type == BitmapFileType::BMP) && pixels.has_alpha())
        pixels = pixels.flatten(VImage::option()->set("background", 0.0)->set("max_alpha", 255.0));
    // No more bands than the colour family and one alpha band.
    const int colourBands = keepsCmyk ? 4 : (isGreyInterpretation(interpretation) ? 1 : 3);
    // Example: RGB with alpha plus one extra band has 5 bands, and only the first 4 are kept.
    const int maxBands = colourBands + (pixels.has_alpha() ? 1 : 0);
    if (pixels.bands() > maxBands)
        pixels = pixels.extract_band(0, VImage::option()->set("n", maxBands));
    // Tags the result with the family chosen above, so the savers see it rather than whatever the
    // conversions left.
    return pixels.copy(VImage::option()->set("interpretation", interpretation));
}

// A copy of the pixels without the metadata their loader attached, with the resolution and the
// profile to write.
VImage withOutputFields(const VImage &pixels, const std::optional<ImageProperties> &properties)
{
    // A new header, so the removals below leave the caller's image untouched.
    VImage out = pixels.copy();
    // The names are copies, so removing fields inside the loop is fine; the array is freed after
    // it.
    char **fields = vips_image_get_fields(out.get_image());
    for (int i = 0; fields && fields[i]; ++i) {
        const QByteArray name(fields[i]);
        // The ICC profile does not match these names, so it stays with the pixels and reaches the
        // savers.
        if (name.startsWith("exif") || name.startsWith("xmp") || name.startsWith("iptc")
            || name.startsWith("photoshop") || name.startsWith("png-comment") || name == "orientation"
            || name.startsWith("gif-") || name.startsWith("heif-") || name == "resolution-unit")
            out.remove(fields[i]);
    }
    g_strfreev(fields);
    const double dpiX = properties && properties->dpiWidth ? *properties->dpiWidth : defaultDpi;
    const double dpiY = properties && properties->dpiHeight ? *properties->dpiHeight : defaultDpi;
    // Converts dots per inch to the pixels per millimetre libvips stores.
    return out.copy(VImage::option()->set("xres", dpiX / 25.4)->set("yres", dpiY / 25.4));
}

// Stops a libvips computation of the image once the options say it was cancelled.
class KillWhenCancelled
{
public:
    // Does nothing when there is no cancellation callback. Otherwise it turns on progress signals
    // and, on each "eval", sets the image's kill flag once cancelled; the running computation then
    // fails with a libvips error that `write` reports as cancelled.
    KillWhenCancelled(const VImage &image, const DestinationOptions &options)
        : m_image(image.get_image())
        , m_options(options)
    {
        if (!options.isCancelled)
            return;
        vips_image_set_progress(m_image, TRUE);
        // `this` is the handler's data, so callers keep the guard alive in a block around the
        // save.
        m_handler = g_signal_connect(m_image, "eval", G_CALLBACK(&KillWhenCancelled::evaluated), this);
    }
    ~KillWhenCancelled()
    {
        // Disconnects so that no later evaluation calls into a destroyed guard.
        if (m_handler)
            g_signal_handler_disconnect(m_image, m_handler);
    }

private:
    static void evaluated(VipsImage *image, VipsProgress *, void *user)
    {
        if (cancelled(static_cast<KillWhenCancelled *>(user)->m_options))
            vips_image_set_kill(image, TRUE);
    }

    VipsImage *m_image;
    // A reference, so the guard must not outlive the options it was given.
    const DestinationOptions &m_options;
    gulong m_handler = 0;
};

// ---- JPEG ----

struct JpegSink
{
    jpeg::Encoder *encoder;
    const DestinationOptions *options;
    // Reused for each strip: one pointer per row, into the region's memory, with no copy.
    std::vector<const unsigned char *> rows;
    /// Whether the rows handed over were refused here (cancelled, or the encoder failed) rather
    /// than never computed.
    bool refused = false;
};

// Called by `vips_sink_disc` with computed strips from top to bottom; returning -1 stops the
// computation.
int writeJpegRows(VipsRegion *region, VipsRect *area, void *user)
{
    auto *sink = static_cast<JpegSink *>(user);
    if (cancelled(*sink->options)) {
        sink->refused = true;
        return -1;
    }
    sink->rows.resize(size_t(area->height));
    for (int i = 0; i < area->height; ++i)
        sink->rows[size_t(i)] = VIPS_REGION_ADDR(region, area->left, area->top + i);
    // Separates the encoder's own failure from rows that never arrived.
    sink->refused = !sink->encoder->writeRows(sink->rows.data(), area->height);
    return sink->refused ? -1 : 0;
}

// An empty payload adds nothing. One that, with its header, is larger than a marker holds is left
// out with a warning, and the write still goes on.
void appendMarker(QList<jpeg::Marker> &markers, int code, const QByteArray &header, const QByteArray &payload,
    const char *what)
{
    if (payload.isEmpty())
        return;
    if (header.size() + payload.size() > jpeg::maximumMarkerPayload) {
        qCWarning(lcPlatform).noquote()
            << what << "of" << payload.size() << "bytes does not fit a JPEG marker; left out";
        return;
    }
    markers.append({code, header + payload});
}

void writeJpeg(const VImage &pixels, const std::optional<ImageProperties> &properties,
    TemporaryOutputFile &file, const DestinationOptions &options)
{
    jpeg::EncoderSettings settings;
    settings.width = pixels.width();
    settings.height = pixels.height();
    settings.model = pixels.bands() == 1 ? jpeg::ColorModel::grey
        : pixels.bands() == 4            ? jpeg::ColorModel::cmyk
                                         : jpeg::ColorModel::rgb;
    settings.quality = options.jpegQuality;
    settings.densityDpiX =
        int(std::lround(properties && properties->dpiWidth ? *properties->dpiWidth : defaultDpi));
    settings.densityDpiY =
        int(std::lround(properties && properties->dpiHeight ? *properties->dpiHeight : defaultDpi));
    if (properties) {
        // The EXIF block is asked to fit the payload minus the 6 header bytes, so it normally
        // passes the size check.
        appendMarker(settings.markers, JPEG_APP0 + 1, exifHeader,
            properties->exifBlock(
                settings.width, settings.height, jpeg::maximumMarkerPayload - exifHeader.size()),
            "EXIF");
        // The XMP may come back split into several payloads, each written as its own APP1 marker.
        for (const QByteArray &payload :
            jpegXmp::app1Payloads(properties->xmpForOutput(settings.width, settings.height)))
            appendMarker(settings.markers, JPEG_APP0 + 1, QByteArray(), payload, "XMP");
    }
    // Uses the profile that `withOutputFields` left on the pixels.
    settings.markers += jpeg::iccProfileMarkers(iccProfileOf(pixels));
    if (properties) {
        appendMarker(
            settings.markers, JPEG_APP0 + 13, photoshopHeader, properties->iptcResourceBlock(), "IPTC");
        for (const QByteArray &comment : properties->jpegComments)
            appendMarker(settings.markers, JPEG_COM, QByteArray(), comment, "Comment");
    }

    std::FILE *stream = outputFileStreams::openStdio(file);
    if (!stream)
        throw Failure {QStringLiteral("cannot open the temporary file")};
    jpeg::Encoder encoder;
    // `ok` is carried through every step so that the flush and close below still run after a
    // failure.
    bool ok = encoder.start(stream, settings);
    bool pixelsFailed = false;
    if (ok) {
        JpegSink sink {&encoder, &options, {}};
        ok = vips_sink_disc(pixels.get_image(), writeJpegRows, &sink) == 0;
        // Pixels are decoded while they are written: rows that never arrived failed before the
        // encoder, in reading the photo or a step after it.
        pixelsFailed = !ok && !sink.refused;
        ok = ok && encoder.finish();
    }
    // Each call comes before `&& ok`, so it runs even when an earlier step failed.
    ok = std::fflush(stream) == 0 && ok;
    ok = std::fclose(stream) == 0 && ok;
    // A rendering failure is reported first, even when the file also failed.
    if (pixelsFailed)
        throw Failure {QStringLiteral("the photo cannot be rendered")};
    // The encoder's own text guesses at the reason of a failed write; the file knows it.
    if (!ok && file.errorNumber() != 0)
        throw Failure {libraryWriteFailure(file)};
    if (!ok)
        throw Failure {
            encoder.errorString().isEmpty() ? QStringLiteral("JPEG encoding failed") : encoder.errorString()};
}

// ---- PNG ----

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    for (int shift : {24, 16, 8, 0})
        chunk.append(char((length >> shift) & 0xFF));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    for (int shift : {24, 16, 8, 0})
        chunk.append(char((crc >> shift) & 0xFF));
    return chunk;
}

// Copies the PNG at `from` into `to` with the chunks inserted after its header chunk.
bool copyPngWithChunks(const QString &from, TemporaryOutputFile &to, const QByteArray &chunks)
{
    const std::unique_ptr<QFile> source = Files::openRegularFile(from);
    if (!source)
        return false;
    // The 8-byte signature, plus the IHDR chunk's length and type (8), its data (13) and CRC (4):
    // 33 bytes, with the type at offset 12.
    constexpr qsizetype headerLength = 8 + 8 + 13 + 4; // signature and IHDR chunk
    const QByteArray header = source->read(headerLength);
    if (header.size() != headerLength || header.mid(12, 4) != "IHDR")
        return false;
    if (!to.write(header.constData(), header.size()) || !to.write(chunks.constData(), chunks.size()))
        return false;
    // Copies the rest in 1 MiB blocks; an empty read before the end counts as a failure.
    while (!source->atEnd()) {
        const QByteArray block = source->read(1 << 20);
        if (block.isEmpty() || !to.write(block.constData(), block.size()))
            return false;
    }
    return true;
}

VImage withPngText(const VImage &pixels, const std::optional<ImageProperties> &properties)
{
    VImage out = pixels.copy();
    if (!properties)
        return out;
    int index = 0;
    for (const auto &[keyword, text] : properties->pngTextChunks()) {
        // libvips' PNG saver writes `png-comment-N-keyword` fields as text chunks; the index keeps
        // the names distinct when a keyword repeats.
        const QByteArray field = QStringLiteral("png-comment-%1-%2").arg(index++).arg(keyword).toUtf8();
        out.set(field.constData(), text.toUtf8().constData());
    }
    return out;
}

void writePng(const VImage &pixels, const std::optional<ImageProperties> &properties,
    TemporaryOutputFile &file, const QString &path, const DestinationOptions &options)
{
    VImage out = withPngText(pixels, properties);
    {
        KillWhenCancelled guard(out, options);
        try {
            out.pngsave_target(outputFileStreams::vipsTarget(file));
        } catch (const vips::VError &) {
            // Other failures are reported as they are. Only an image that carries a profile, when
            // the write was not cancelled and the disk is not full, gets a second try.
            if (iccProfileOf(out).isEmpty() || cancelled(options) || file.diskIsFull())
                throw;
            // libpng refuses some profiles; the pixels are still worth writing, from the start.
            vips_error_clear();
            // Emptied and rewound so the second save starts from an empty file.
            if (::ftruncate(file.descriptor(), 0) != 0 || ::lseek(file.descriptor(), 0, SEEK_SET) != 0)
                throw Failure {QStringLiteral("cannot empty the temporary file")};
            out.remove(VIPS_META_ICC_NAME);
            out.pngsave_target(outputFileStreams::vipsTarget(file));
        }
    }
    QByteArray chunks;
    if (properties) {
        const QByteArray exif = properties->exifBlock(pixels.width(), pixels.height(), 0x7FFFFFF0);
        if (!exif.isEmpty())
            chunks += pngChunk("eXIf", exif);
        const QByteArray xmp = properties->xmpForOutput(pixels.width(), pixels.height());
        if (!xmp.isEmpty())
            chunks += pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);
    }
    if (chunks.isEmpty())
        return;
    // The chunks must follow IHDR, so the saved file is copied into a second temporary file with
    // the chunks inserted.
    TemporaryOutputFile withChunks(path);
    if (!withChunks.isValid() || !copyPngWithChunks(file.path(), withChunks, chunks)
        || !withChunks.closeDescriptor())
        throw Failure {withChunks.failureReason(QStringLiteral("cannot add the metadata chunks"))};
    // The copy takes the place of the first temporary file.
    if (std::rename(NativePaths::toNative(withChunks.path()).constData(),
            NativePaths::toNative(file.path()).constData())
        != 0)
        throw Failure {QStringLiteral("cannot move the temporary file")};
    withChunks.discard();
}

// ---- TIFF, GIF, BMP ----

// Rewrites the TIFF file `file` with the properties as its metadata, in place: the disk holds no
// more than the larger of the two files at any time.
void addTiffMetadata(const ImageProperties &properties, int width, int height, TemporaryOutputFile &file)
{
    const int descriptor = file.descriptor();
    struct stat status
    { };
    if (::fstat(descriptor, &status) != 0 || status.st_size <= 0)
        throw Failure {QStringLiteral("cannot read back the TIFF file")};
    // Mapped privately: the metadata writer may change the bytes it was given in place, and
    // writing them back over the file changes none it has not read.
    const size_t size = size_t(status.st_size);
    // The private mapping keeps in-place changes by the metadata writer out of the file.
    void *mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED)
        throw Failure {QStringLiteral("cannot read back the TIFF file")};
    const bool written = properties.writeToTiff(static_cast<uchar *>(mapped), qint64(size), width, height,
        [&file, descriptor](const uchar *data, qint64 length) {
            // Writes from offset 0 and then truncates to the new length, so a shorter result
            // leaves no old bytes at the end.
            return ::lseek(descriptor, 0, SEEK_SET) == 0 && file.write(data, length)
                && ::ftruncate(descriptor, off_t(length)) == 0;
        });
    ::munmap(mapped, size);
    if (!written)
        throw Failure {file.failureReason(QStringLiteral("cannot write the TIFF metadata"))};
}

void writeTiff(const VImage &pixels, const std::optional<ImageProperties> &properties,
    TemporaryOutputFile &file, const DestinationOptions &options)
{
    {
        KillWhenCancelled guard(pixels, options);
        pixels.tiffsave_target(outputFileStreams::vipsTarget(file),
            VImage::option()
                ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW)
                ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL));
    }
    // Skipped when cancelled; `write` then reports the cancellation.
    if (properties && !cancelled(options))
        addTiffMetadata(*properties, pixels.width(), pixels.height(), file);
}

// Korvane's own GIF writer rather than libvips' saver: the same colours, but it can be stopped
// while it reduces and dithers a large photo, which the library's saver does in one piece.
void writeGif(const VImage &pixels, TemporaryOutputFile &file, const DestinationOptions &options)
{
    std::FILE *stream = outputFileStreams::openStdio(file);
    if (!stream)
        throw Failure {QStringLiteral("cannot open the temporary file")};
    gif::GifResult result = gif::GifResult::written;
    {
        KillWhenCancelled guard(pixels, options);
        result = gif::writeGif(pixels, stream, options.isCancelled);
    }
    // Flushed and closed whatever the result; a failure here only changes the outcome when the GIF
    // was otherwise written.
    const bool flushed = std::fflush(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    if (result == gif::GifResult::written && (!flushed || !closed))
        result = gif::GifResult::writeFailed;
    switch (result) {
    case gif::GifResult::written:
        return;
    case gif::GifResult::cancelled:
        throw Failure {QStringLiteral("cancelled")};
    case gif::GifResult::tooLarge:
        throw Failure {QStringLiteral("image too large for GIF")};
    case gif::GifResult::pixelsFailed:
        throw Failure {QStringLiteral("the photo cannot be rendered")};
    case gif::GifResult::colourReductionFailed:
        throw Failure {QStringLiteral("the colours cannot be reduced for GIF")};
    case gif::GifResult::writeFailed:
        break;
    }
    // Only `writeFailed` reaches this line.
    throw Failure {libraryWriteFailure(file)};
}

// Korvane's own BMP writer rather than Qt's codec: the same file, but written a strip at a time
// instead of from a whole copy of the photo in memory.
void writeBmp(const VImage &pixels, TemporaryOutputFile &file, const DestinationOptions &options)
{
    // The writer polls cancellation through this callback.
    switch (bmp::writeBmp(pixels, file, [&options] { return cancelled(options); })) {
    case bmp::BmpResult::written:
        return;
    case bmp::BmpResult::cancelled:
        throw Failure {QStringLiteral("cancelled")};
    case bmp::BmpResult::tooLarge:
        throw Failure {QStringLiteral("image too large for BMP")};
    case bmp::BmpResult::pixelsFailed:
        throw Failure {QStringLiteral("the photo cannot be rendered")};
    case bmp::BmpResult::writeFailed:
        break;
    }
    throw Failure {libraryWriteFailure(file)};
}

} // namespace

bool write(const VImage &image, BitmapFileType type, const std::optional<ImageProperties> &properties,
    const QString &path, const DestinationOptions &options, QString *error, QString *writtenPath)
{
    // Stores the message when the caller asked for one, and always returns false.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!vipsRuntime::ensureStarted())
        return fail(QStringLiteral("libvips is not available"));
    // Refused before any temporary file is created.
    if (image.is_null() || image.width() <= 0 || image.height() <= 0)
        return fail(QStringLiteral("no image"));
    if (cancelled(options))
        return fail(QStringLiteral("cancelled"));
    // `path` itself is written only by the commit below.
    TemporaryOutputFile file(path);
    if (!file.isValid())
        return fail(file.failureReason(file.errorString()));
    try {
        const VImage pixels = withOutputFields(storablePixels(image, type), properties);
        switch (type) {
        case BitmapFileType::JPEG:
            writeJpeg(pixels, properties, file, options);
            break;
        case BitmapFileType::PNG:
            writePng(pixels, properties, file, path, options);
            break;
        case BitmapFileType::TIFF:
            writeTiff(pixels, properties, file, options);
            break;
        case BitmapFileType::GIF:
            writeGif(pixels, file, options);
            break;
        case BitmapFileType::BMP:
            writeBmp(pixels, file, options);
            break;
        }
    } catch (const vips::VError &) {
        vips_error_clear();
        // A libvips error reads as "cancelled" when a cancellation caused it. Otherwise the reason
        // comes from the file, because libvips' error text is shared between threads.
        return fail(cancelled(options) ? QStringLiteral("cancelled") : libraryWriteFailure(file));
    } catch (const Failure &failure) {
        vips_error_clear();
        return fail(cancelled(options) ? QStringLiteral("cancelled") : failure.message);
    }
    // A cancellation that arrives after writing still leaves the file uncommitted.
    if (cancelled(options))
        return fail(QStringLiteral("cancelled"));
    if (!options.nextFreePath) {
        if (!file.commit())
            return fail(file.failureReason(file.errorString()));
        if (writtenPath)
            *writtenPath = path;
        return true;
    }
    // With `nextFreePath`, the file goes to a path that replaces nothing, and `writtenPath`
    // reports which one.
    const std::optional<QString> placed = file.commitWithoutReplacing(options.nextFreePath);
    if (!placed)
        return fail(file.failureReason(file.errorString()));
    if (writtenPath)
        *writtenPath = *placed;
    return true;
}

} // namespace platform::ImageDestination
