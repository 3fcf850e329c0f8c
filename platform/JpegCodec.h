#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace platform::jpeg {

/// The error manager every libjpeg object of Korvane uses: the library's message goes to standard
/// error (hence to the log file) and is kept, and the failing call jumps back to `recovery`, set by
/// the calling function with setjmp, instead of ending the process.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];

    /// Installs the manager on a compressor or decompressor (`cinfo.err = manager.attach()`).
    jpeg_error_mgr *attach();
};

/// The error-exit routine of `ErrorManager`: prints the message, keeps it and long-jumps.
void jpegErrorExit(j_common_ptr cinfo);

/// A marker written after the frame tables: its code (JPEG_COM, JPEG_APP0 + n) and payload.
struct Marker
{
    int code = 0;
    QByteArray data;
};

/// The colour model of the rows handed to the encoder (one, three or four 8-bit samples per pixel).
enum class ColorModel {
    grey,
    rgb,
    cmyk,
};

int componentCount(ColorModel model);

struct EncoderSettings
{
    int width = 0;
    int height = 0;
    ColorModel model = ColorModel::rgb;
    /// Quality on the IJG scale, 1 to 100 (values outside are clamped).
    int quality = 80;
    /// Written in this order after the library's own JFIF header.
    QList<Marker> markers;
    /// Pixel density of the JFIF header in dots per inch; 0 writes the library's default (no unit).
    int densityDpiX = 72;
    int densityDpiY = 72;
};

/// The most memory the encoder spends on the coefficients it holds to optimise the Huffman tables.
constexpr qint64 maximumOptimizedCoefficientBytes = 256LL * 1024 * 1024;

/// Encodes one baseline JPEG with optimised Huffman tables, quantisation tables scaled from the
/// standard ones by the IJG quality (forced into the baseline range), rows handed in top to bottom.
/// Optimising holds the whole image's coefficients; an image that would need more than
/// `maximumOptimizedCoefficientBytes` for them is written with the standard tables, row by row,
/// so its memory stays small whatever its size.
/// Every call reports failure by its result; after a failure the encoder is spent.
class Encoder
{
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    /// Starts writing to an open stream (not closed by the encoder).
    bool start(std::FILE *stream, const EncoderSettings &settings);
    /// Writes `count` rows of width × components samples each.
    bool writeRows(const unsigned char *const *rows, int count);
    /// Completes the file; true only when every row was written.
    bool finish();
    QString errorString() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

/// The APP2 markers that carry an ICC profile ("ICC_PROFILE" chunks); none for an empty profile.
QList<Marker> iccProfileMarkers(const QByteArray &profile);

/// The longest payload one marker can carry.
constexpr qsizetype maximumMarkerPayload = 65533;

} // namespace platform::jpeg
