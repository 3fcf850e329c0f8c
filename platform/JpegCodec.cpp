/*
 * Wraps libjpeg compression in a single-use `Encoder` whose calls must come in the order `start`,
 * `writeRows` as often as needed, then `finish`. A libjpeg error reaches `jpegErrorExit`, which
 * jumps back to the `setjmp` of whichever method made the failing call; that method then records
 * the message through `State::fail`, aborts the compression and returns false. After that every
 * further call on the encoder returns false. `iccProfileMarkers` splits a colour profile into the
 * APP2 markers that `start` writes ahead of the first row.
 */
#include "platform/JpegCodec.h"

#include <algorithm>
#include <cstring>

namespace platform::jpeg {

// Must run before the first libjpeg call. The standard handler's `error_exit` ends the process, so
// it is replaced by one that jumps back instead. The message is cleared so that a stale text is
// never reported.
jpeg_error_mgr *ErrorManager::attach()
{
    message[0] = '\0';
    jpeg_std_error(&pub);
    pub.error_exit = jpegErrorExit;
    return &pub;
}

void jpegErrorExit(j_common_ptr cinfo)
{
    auto *manager = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    (*cinfo->err->format_message)(cinfo, manager->message);
    // Lands in the `setjmp` of the method that made the failing call, which must still be running
    // when this jump happens.
    std::longjmp(manager->recovery, 1);
}

int componentCount(ColorModel model)
{
    switch (model) {
    case ColorModel::grey:
        return 1;
    case ColorModel::rgb:
        return 3;
    case ColorModel::cmyk:
        return 4;
    }
    // Reached only for a value outside the three enumerators; it treats that value as RGB.
    return 3;
}

// `created` records that `jpeg_create_compress` ran, so the destructor must destroy the struct.
// `started` is true between `jpeg_start_compress` and either `finish` or `fail`. `failed` makes a
// later `start` refuse.
struct Encoder::State
{
    jpeg_compress_struct cinfo;
    ErrorManager error;
    bool created = false;
    bool started = false;
    bool failed = false;
    QString errorText;

    // Aborts only a compression that was started. Clearing `started` makes the later `writeRows`
    // and `finish` calls return false.
    void fail()
    {
        failed = true;
        errorText = QString::fromLocal8Bit(error.message);
        if (started)
            jpeg_abort_compress(&cinfo);
        started = false;
    }
};

Encoder::Encoder()
    : d(std::make_unique<State>())
{ }

Encoder::~Encoder()
{
    if (d->created)
        jpeg_destroy_compress(&d->cinfo);
}

namespace {

J_COLOR_SPACE libraryColorSpace(ColorModel model)
{
    switch (model) {
    case ColorModel::grey:
        return JCS_GRAYSCALE;
    case ColorModel::rgb:
        return JCS_RGB;
    case ColorModel::cmyk:
        return JCS_CMYK;
    }
    return JCS_RGB;
}

// For example, 0 becomes 1 and 100000 becomes 65535. This keeps the value within the 16-bit
// density fields.
UINT16 clampedDensity(int dpi)
{
    return UINT16(std::clamp(dpi, 1, 65535));
}

} // namespace

bool Encoder::start(std::FILE *stream, const EncoderSettings &settings)
{
    State &s = *d;
    // The encoder cannot be reused. Once `start` has created the compressor or any step has
    // failed, every later `start` fails.
    if (s.created || s.failed || !stream) {
        s.failed = true;
        s.errorText = QStringLiteral("encoder already used or no stream");
        return false;
    }
    if (settings.width <= 0 || settings.height <= 0 || settings.width > JPEG_MAX_DIMENSION
        || settings.height > JPEG_MAX_DIMENSION) {
        s.failed = true;
        s.errorText = QStringLiteral("image size %1 x %2 cannot be stored as JPEG")
                          .arg(settings.width)
                          .arg(settings.height);
        return false;
    }
    s.cinfo.err = s.error.attach();
    if (setjmp(s.error.recovery)) {
        s.fail();
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    jpeg_stdio_dest(&s.cinfo, stream);
    s.cinfo.image_width = JDIMENSION(settings.width);
    s.cinfo.image_height = JDIMENSION(settings.height);
    s.cinfo.input_components = componentCount(settings.model);
    s.cinfo.in_color_space = libraryColorSpace(settings.model);
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, std::clamp(settings.quality, 1, 100), TRUE);
    // Optimised tables need every coefficient of the image held until the end (two bytes a sample);
    // beyond a bound the rows stream straight through with the standard tables instead.
    const qint64 pixels = qint64(settings.width) * settings.height;
    // For example, a 4000 × 3000 RGB image has 12,000,000 pixels and so 18,000,000 samples. With
    // two-byte coefficients that is 36,000,000 bytes, which is then compared with the bound.
    const qint64 samples = settings.model == ColorModel::rgb
        ? pixels * 3 / 2 // luma, and two chroma planes at a quarter each
        : pixels * componentCount(settings.model);
    s.cinfo.optimize_coding = samples * qint64(sizeof(JCOEF)) <= maximumOptimizedCoefficientBytes;
    if (settings.densityDpiX > 0 && settings.densityDpiY > 0) {
        // A density unit of 1 means dots per inch in the JFIF header. Without both densities the
        // library's default header values stay.
        s.cinfo.density_unit = 1;
        s.cinfo.X_density = clampedDensity(settings.densityDpiX);
        s.cinfo.Y_density = clampedDensity(settings.densityDpiY);
    }
    jpeg_start_compress(&s.cinfo, TRUE);
    s.started = true;
    // Markers are written after `jpeg_start_compress` and before the first row, the only point
    // where libjpeg accepts them. A longer payload is cut to the maximum without any warning.
    for (const Marker &marker : settings.markers) {
        const qsizetype length = std::min(marker.data.size(), maximumMarkerPayload);
        jpeg_write_marker(&s.cinfo, marker.code, reinterpret_cast<const JOCTET *>(marker.data.constData()),
            unsigned(length));
    }
    return true;
}

bool Encoder::writeRows(const unsigned char *const *rows, int count)
{
    State &s = *d;
    if (!s.started)
        return false;
    if (setjmp(s.error.recovery)) {
        s.fail();
        return false;
    }
    int written = 0;
    // Stops at the image height, so surplus rows are dropped and the call returns false.
    while (written < count && s.cinfo.next_scanline < s.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows[written]);
        written += int(jpeg_write_scanlines(&s.cinfo, &row, 1));
    }
    return written == count;
}

bool Encoder::finish()
{
    State &s = *d;
    if (!s.started)
        return false;
    // An image missing rows is refused here, with a message of its own, rather than being
    // finished.
    if (s.cinfo.next_scanline < s.cinfo.image_height) {
        std::strcpy(s.error.message, "not every row was written");
        s.fail();
        return false;
    }
    if (setjmp(s.error.recovery)) {
        s.fail();
        return false;
    }
    jpeg_finish_compress(&s.cinfo);
    // Clearing `started` makes a second `finish`, or any `writeRows` call after it, return false.
    s.started = false;
    return true;
}

QString Encoder::errorString() const
{
    return d->errorText;
}

QList<Marker> iccProfileMarkers(const QByteArray &profile)
{
    static constexpr char signature[] = "ICC_PROFILE";
    // The signature is 12 bytes (11 characters plus its NUL), followed by the 1-based sequence
    // number and the chunk count, one byte each: 14 bytes in all.
    constexpr qsizetype headerSize = sizeof(signature) + 2; // signature with its NUL, sequence, count
    constexpr qsizetype chunkSize = maximumMarkerPayload - headerSize;
    QList<Marker> markers;
    if (profile.isEmpty())
        return markers;
    // This is a ceiling division. A profile of two chunks plus one byte gives a count of 3, and
    // the last marker then carries that one byte.
    const qsizetype count = (profile.size() + chunkSize - 1) / chunkSize;
    // The count must fit in its single byte. A longer profile yields no markers at all.
    if (count > 255)
        return markers;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray data(signature, sizeof(signature));
        data.append(char(i + 1));
        data.append(char(count));
        data.append(profile.mid(i * chunkSize, chunkSize));
        markers.append(Marker {JPEG_APP0 + 2, data});
    }
    return markers;
}

} // namespace platform::jpeg
