/*
 * Estimates the quality a JPEG was saved at, and re-encodes a JPEG in place at a given quality, on
 * top of the JPEG library. The estimate compares a file's quantisation tables with sums
 * precomputed for every quality from 1 to 100. Those sums come from the same scaling the library
 * uses, one set for colour and one for grey, each built once on first use. Recompression decodes
 * the source row by row through a Decoder that turns fatal library errors into false results. It
 * feeds each row, with the saved comment and APP markers, to the platform encoder writing a
 * temporary file. That file is renamed over the source only when every step succeeded.
 */
#include "engine/KVJpegTools.h"

#include "platform/NativePaths.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace KVJpegTools {

namespace {

// The standard luminance and chrominance quantisation tables, in natural (row-major) order.
// clang-format off
constexpr std::array<int, 64> standardLuminance = {
     16,  11,  10,  16,  24,  40,  51,  61,
     12,  12,  14,  19,  26,  58,  60,  55,
     14,  13,  16,  24,  40,  57,  69,  56,
     14,  17,  22,  29,  51,  87,  80,  62,
     18,  22,  37,  56,  68, 109, 103,  77,
     24,  35,  55,  64,  81, 104, 113,  92,
     49,  64,  78,  87, 103, 121, 120, 101,
     72,  92,  95,  98, 112, 100, 103,  99,
};
constexpr std::array<int, 64> standardChrominance = {
     17,  18,  24,  47,  99,  99,  99,  99,
     18,  21,  26,  66,  99,  99,  99,  99,
     24,  26,  56,  99,  99,  99,  99,  99,
     47,  66,  99,  99,  99,  99,  99,  99,
     99,  99,  99,  99,  99,  99,  99,  99,
     99,  99,  99,  99,  99,  99,  99,  99,
     99,  99,  99,  99,  99,  99,  99,  99,
     99,  99,  99,  99,  99,  99,  99,  99,
};
// clang-format on

// The table the library writes at a quality: the standard table scaled by the IJG quality
// scaling and forced into the baseline range 1 to 255.
std::array<int, 64> scaledTable(const std::array<int, 64> &basic, int quality)
{
    // Below 50 the scale is 5000/quality, otherwise 200 − 2·quality. At 75 the scale is 50, so a
    // basic entry of 40 becomes (40·50+50)/100 = 20. At 10 the scale is 500, and 40 becomes 200.
    // Callers pass only 1 to 100, so the division never sees 0.
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<int, 64> table {};
    for (size_t i = 0; i < 64; ++i) {
        long value = (basic[i] * scale + 50) / 100;
        // Entries that would exceed 255 at low quality, or fall to 0 near quality 100, are pulled
        // back into 1 to 255.
        table[i] = int(std::clamp(value, 1L, 255L));
    }
    return table;
}

int sumOf(const std::array<int, 64> &table)
{
    int sum = 0;
    for (int value : table)
        sum += value;
    return sum;
}

// The probe entries of the estimate: 2 and 53 of the first table, 0 and 63 of the second.
constexpr size_t firstProbeA = 2;
constexpr size_t firstProbeB = 53;
constexpr size_t secondProbeA = 0;
constexpr size_t secondProbeB = 63;

// Entry quality−1 of each array holds, for that quality, the sum of the probe entries (four when
// colour, two when grey) and the sum of every entry of the table or tables.
QualityTables makeTables(bool colour)
{
    QualityTables tables;
    for (int quality = 1; quality <= 100; ++quality) {
        const std::array<int, 64> luminance = scaledTable(standardLuminance, quality);
        int hash = luminance[firstProbeA] + luminance[firstProbeB];
        int sums = sumOf(luminance);
        if (colour) {
            const std::array<int, 64> chrominance = scaledTable(standardChrominance, quality);
            hash += chrominance[secondProbeA] + chrominance[secondProbeB];
            sums += sumOf(chrominance);
        }
        tables.hash[size_t(quality - 1)] = hash;
        tables.sums[size_t(quality - 1)] = sums;
    }
    return tables;
}

// A decompressor on an open stream whose every step reports failure by its result.
class Decoder
{
public:
    Decoder() = default;
    ~Decoder()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_cinfo);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    bool readHeader(std::FILE *stream, bool saveMarkers)
    {
        // The error manager is attached before the decompressor is created, as the library
        // requires, so a failure during creation already reaches it.
        m_cinfo.err = m_error.attach();
        // setjmp returns non-zero only when a library error jumps back to recovery. Each step sets
        // the point anew, because a point set in a frame that has since returned cannot be jumped
        // to.
        if (setjmp(m_error.recovery))
            return false;
        jpeg_create_decompress(&m_cinfo);
        // Marks that the destructor must destroy the decompressor; a decompressor that was never
        // created is left alone.
        m_created = true;
        // Markers are kept, each in full, only when they are to be copied into a re-encoded file;
        // the estimate needs only the tables.
        if (saveMarkers) {
            jpeg_save_markers(&m_cinfo, JPEG_COM, 0xFFFF);
            jpeg_save_markers(&m_cinfo, JPEG_APP0 + 13, 0xFFFF);
            jpeg_save_markers(&m_cinfo, JPEG_APP0 + 1, 0xFFFF);
            jpeg_save_markers(&m_cinfo, JPEG_APP0 + 2, 0xFFFF);
        }
        jpeg_stdio_src(&m_cinfo, stream);
        return jpeg_read_header(&m_cinfo, TRUE) == JPEG_HEADER_OK;
    }

    bool start()
    {
        if (setjmp(m_error.recovery))
            return false;
        return jpeg_start_decompress(&m_cinfo);
    }

    bool readRow(unsigned char *row)
    {
        if (setjmp(m_error.recovery))
            return false;
        JSAMPROW rows[1] = {row};
        // Exactly one scanline must come back; fewer counts as a failure.
        return jpeg_read_scanlines(&m_cinfo, rows, 1) == 1;
    }

    bool finish()
    {
        if (setjmp(m_error.recovery))
            return false;
        return jpeg_finish_decompress(&m_cinfo);
    }

    jpeg_decompress_struct &info() { return m_cinfo; }

private:
    jpeg_decompress_struct m_cinfo {};
    platform::jpeg::ErrorManager m_error {};
    bool m_created = false;
};

struct StreamCloser
{
    void operator()(std::FILE *stream) const
    {
        if (stream)
            std::fclose(stream);
    }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// Accepts only the three layouts the encoder takes; any other space or component count stops the
// transcode.
std::optional<platform::jpeg::ColorModel> modelOf(J_COLOR_SPACE space, int components)
{
    if (space == JCS_GRAYSCALE && components == 1)
        return platform::jpeg::ColorModel::grey;
    if (space == JCS_RGB && components == 3)
        return platform::jpeg::ColorModel::rgb;
    if (space == JCS_CMYK && components == 4)
        return platform::jpeg::ColorModel::cmyk;
    return std::nullopt;
}

// Decodes the source row by row into the encoder; false on any error.
bool transcode(std::FILE *source, std::FILE *destination, int quality)
{
    Decoder decoder;
    if (!decoder.readHeader(source, true) || !decoder.start())
        return false;
    const jpeg_decompress_struct &info = decoder.info();
    const std::optional<platform::jpeg::ColorModel> model =
        modelOf(info.out_color_space, info.output_components);
    if (!model)
        return false;
    platform::jpeg::EncoderSettings settings;
    settings.width = int(info.output_width);
    settings.height = int(info.output_height);
    settings.model = *model;
    settings.quality = quality;
    settings.markers = copySavedMarkers(info);
    settings.densityDpiX = 0;
    settings.densityDpiY = 0;
    platform::jpeg::Encoder encoder;
    if (!encoder.start(destination, settings))
        return false;
    // One buffer of width × components bytes, reused for every scanline.
    std::vector<unsigned char> row(size_t(info.output_width) * size_t(info.output_components));
    const unsigned char *rows[1] = {row.data()};
    for (JDIMENSION y = 0; y < info.output_height; ++y) {
        if (!decoder.readRow(row.data()) || !encoder.writeRows(rows, 1))
            return false;
    }
    // A damaged source decodes with warnings and filler rows; re-encoding it would hide the damage.
    return encoder.finish() && decoder.finish() && decoder.info().err->num_warnings == 0;
}

} // namespace

const QualityTables &colourQualityTables()
{
    static const QualityTables tables = makeTables(true);
    return tables;
}

const QualityTables &greyQualityTables()
{
    static const QualityTables tables = makeTables(false);
    return tables;
}

int jpegQualityFromTables(const jpeg_decompress_struct &decompressor)
{
    // Without a first table there is nothing to compare, and 0 means the quality is unknown.
    const JQUANT_TBL *first = decompressor.quant_tbl_ptrs[0];
    if (!first)
        return 0;
    long sum = 0;
    // The total covers every table present in the decompressor's slots, whereas the probe uses
    // only the first two.
    for (const JQUANT_TBL *table : decompressor.quant_tbl_ptrs) {
        if (!table)
            continue;
        for (UINT16 value : table->quantval)
            sum += value;
    }
    long qvalue = long(first->quantval[firstProbeA]) + first->quantval[firstProbeB];
    const JQUANT_TBL *second = decompressor.quant_tbl_ptrs[1];
    if (second)
        qvalue += long(second->quantval[secondProbeA]) + second->quantval[secondProbeB];
    // A second table marks a colour file, whose precomputed sums include the chrominance table.
    const QualityTables &tables = second ? colourQualityTables() : greyQualityTables();
    for (int quality = 1; quality <= 100; ++quality) {
        const size_t i = size_t(quality - 1);
        // Both precomputed arrays only shrink or stay as quality rises. The scan therefore stops
        // at the lowest quality whose probe sum or total the file reaches. A file whose total lies
        // between those of 74 and 75 gives 75.
        if (qvalue >= tables.hash[i] || sum >= tables.sums[i])
            return quality;
    }
    return 0;
}

double estimateJpegQuality(const QString &path)
{
    const Stream stream(std::fopen(platform::NativePaths::toNative(path).constData(), "rb"));
    // An unopenable file or an unreadable header both give 0, the same as an unknown quality.
    if (!stream)
        return 0;
    Decoder decoder;
    // Only the header is read: the tables are known by then, and no pixels are decoded.
    if (!decoder.readHeader(stream.get(), false))
        return 0;
    return jpegQualityFromTables(decoder.info());
}

QList<platform::jpeg::Marker> copySavedMarkers(const jpeg_decompress_struct &decompressor)
{
    QList<platform::jpeg::Marker> markers;
    // Only comment, APP1, APP2 and APP13 markers are copied. Each one's data is duplicated into a
    // QByteArray, so it outlives the decompressor.
    for (jpeg_saved_marker_ptr marker = decompressor.marker_list; marker; marker = marker->next) {
        const int code = marker->marker;
        if (code != JPEG_COM && code != JPEG_APP0 + 1 && code != JPEG_APP0 + 2 && code != JPEG_APP0 + 13)
            continue;
        markers.append({code, QByteArray(reinterpret_cast<const char *>(marker->data), marker->data_length)});
    }
    return markers;
}

int recompressJpeg(const QString &source, const QString &temporary, int quality)
{
    const QByteArray sourcePath = platform::NativePaths::toNative(source);
    const QByteArray temporaryPath = platform::NativePaths::toNative(temporary);
    Stream input(std::fopen(sourcePath.constData(), "rb"));
    if (!input)
        return 1;
    Stream output(std::fopen(temporaryPath.constData(), "wb"));
    if (!output)
        return 1;
    bool ok = transcode(input.get(), output.get(), quality);
    // Flush and close results are folded into ok, so a write error at the end of the file still
    // fails the call. release() hands the stream to fclose, so the Stream does not close it a
    // second time.
    ok = std::fflush(output.get()) == 0 && ok;
    ok = std::fclose(output.release()) == 0 && ok;
    // The source is closed before the rename replaces it.
    input.reset();
    // 0 means success and 1 any failure. On failure the temporary file is removed and the source
    // is left as it was.
    if (ok && std::rename(temporaryPath.constData(), sourcePath.constData()) == 0)
        return 0;
    std::remove(temporaryPath.constData());
    return 1;
}

} // namespace KVJpegTools
