/*
 * Rewrites the compressed image data of a PNG while leaving every other chunk and every pixel as
 * it was. readChunks checks the chunk structure and checksums, and layoutOf turns the 13-byte
 * header into the row geometry. inflateImageData and unfilter then recover the raw scanlines,
 * whose exact size the layout fixes in advance. filterImage refilters those scanlines by each
 * Strategy, quickCompressedSize ranks the results with zlib, and zopfliCompress spends its effort
 * on the best of them. assemble splices the winner into the original chunk list, and samePixels
 * decodes both files with libpng before the result is returned.
 */
#include "PngRecompress.h"

#include <algorithm>
#include <array>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <png.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

namespace optimizer {

namespace {

// The fixed eight-byte PNG signature that an accepted file must begin with, and that assemble
// writes first.
constexpr std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Filtered image data beyond this is not rewritten (and no real PNG viewer would open it either).
constexpr uint64_t largestImageData = uint64_t(1) << 31;
// Deflate cannot shrink data by more than about 1032 to 1; a header that promises more data than
// that is lying, and is refused before anything is allocated for it.
constexpr uint64_t largestDeflateRatio = 1032;
// The largest length a chunk may declare; assemble also cuts new image data into IDAT chunks of at
// most this size.
constexpr size_t largestChunkLength = 0x7FFFFFFF;

uint32_t readBigEndian(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void appendBigEndian(Bytes &out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// Packs a four-letter name into the value readBigEndian gives for a chunk's type field, so types
// compare as integers: "IDAT" equals the four type bytes of an IDAT chunk.
constexpr uint32_t chunkType(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16
        | uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// One chunk of the file: where its length field starts, and its length and type.
struct Chunk
{
    // Offset of the chunk's 4-byte length field; the type follows at start + 4 and the data at
    // start + 8.
    size_t start = 0;
    uint32_t length = 0;
    uint32_t type = 0;

    size_t dataStart() const { return start + 8; }
    // Length field, type and CRC take 12 bytes, so a chunk with 13 data bytes starting at offset 8
    // ends at 33.
    size_t end() const { return start + 12 + length; }
};

// The chunks of a PNG file whose structure and checksums are sound: IHDR first, IEND last and
// nothing after it, the IDAT chunks one unbroken run.
std::optional<std::vector<Chunk>> readChunks(const Bytes &file, std::string &reason)
{
    if (file.size() < signature.size() || !std::equal(signature.begin(), signature.end(), file.begin())) {
        reason = "not a PNG file";
        return std::nullopt;
    }
    std::vector<Chunk> chunks;
    size_t position = signature.size();
    // The loop stops right after the first IEND, so anything after it is caught below rather than
    // read as chunks.
    while (chunks.empty() || chunks.back().type != chunkType("IEND")) {
        // Tested as a difference because position never passes file.size(), so the subtraction
        // cannot wrap.
        if (file.size() - position < 12) {
            reason = "the file ends inside a chunk";
            return std::nullopt;
        }
        Chunk chunk;
        chunk.start = position;
        chunk.length = readBigEndian(&file[position]);
        chunk.type = readBigEndian(&file[position + 4]);
        // The length limit keeps the addition in end() in range; the second test ensures length,
        // type, data and CRC all fit in what remains.
        if (chunk.length > largestChunkLength || file.size() - position - 12 < chunk.length) {
            reason = "the file ends inside a chunk";
            return std::nullopt;
        }
        const uint32_t stored = readBigEndian(&file[chunk.end() - 4]);
        // The CRC covers type and data, length + 4 bytes from the type field, not the length
        // field.
        if (uint32_t(crc32(0, &file[position + 4], chunk.length + 4)) != stored) {
            reason = "a chunk's checksum is wrong";
            return std::nullopt;
        }
        chunks.push_back(chunk);
        position = chunk.end();
    }
    if (position != file.size()) {
        reason = "data after the end chunk";
        return std::nullopt;
    }
    // A length of exactly 13 lets layoutOf read header bytes 0 to 12 unchecked; chunks is never
    // empty here because the loop ran at least once.
    if (chunks.front().type != chunkType("IHDR") || chunks.front().length != 13) {
        reason = "no image header";
        return std::nullopt;
    }
    const auto isData = [](const Chunk &chunk) { return chunk.type == chunkType("IDAT"); };
    // first and afterRun bound the first run of IDAT chunks; an IDAT found after that run means
    // the data is split, so IDAT, tEXt, IDAT is refused.
    const auto first = std::find_if(chunks.begin(), chunks.end(), isData);
    const auto afterRun = std::find_if_not(first, chunks.end(), isData);
    if (first == chunks.end() || std::find_if(afterRun, chunks.end(), isData) != chunks.end()) {
        reason = "the image data is missing or split";
        return std::nullopt;
    }
    return chunks;
}

// How the filtered image data is laid out: one sub-image (or seven for Adam7 interlacing), each
// a number of rows of one filter byte and `rowBytes` bytes.
struct Layout
{
    struct SubImage
    {
        size_t rowBytes = 0;
        size_t rows = 0;
    };
    // Empty Adam7 passes are left out, so there can be fewer than seven entries.
    std::vector<SubImage> subImages;
    // Bytes per complete pixel, at least 1: the distance filters look back.
    size_t filterStride = 1;
    // Total filtered bytes including one filter byte per row; the inflated data must have exactly
    // this size.
    uint64_t filteredSize = 0;
};

std::optional<Layout> layoutOf(const unsigned char *header, std::string &reason)
{
    const uint32_t width = readBigEndian(header);
    const uint32_t height = readBigEndian(header + 4);
    const int depth = header[8];
    const int colorType = header[9];
    const int interlace = header[12];
    int channels = 0;
    bool depthAllowed = false;
    switch (colorType) {
    case 0:
        channels = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        channels = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        channels = colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
        depthAllowed = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    // Bytes 10 and 11 are the compression and filter methods and must be 0; interlace must be 0 or
    // 1.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !depthAllowed
        || header[10] != 0 || header[11] != 0 || interlace > 1) {
        reason = "an image header this program does not rewrite";
        return std::nullopt;
    }
    const uint64_t bitsPerPixel = uint64_t(channels) * uint64_t(depth);
    Layout layout;
    // Sub-byte pixels still look back one byte: 1-bit grey gives stride max(1, 0) = 1, 8-bit RGB
    // gives 24 bits and stride 3, 16-bit RGBA gives stride 8.
    layout.filterStride = std::max<size_t>(1, size_t(bitsPerPixel / 8));
    struct Pass
    {
        uint32_t x, y, dx, dy;
    };
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    // Each entry is the start column, start row, column step and row step of one Adam7 pass.
    static constexpr Pass adam7[] = {
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass *passes = interlace ? adam7 : whole;
    const int passCount = interlace ? 7 : 1;
    for (int p = 0; p < passCount; ++p) {
        const Pass &pass = passes[p];
        // Ceiling division of the pixels from the start to the edge: with width 5, pass {4,0,8,8}
        // gives (5-4+7)/8 = 1 column, while width 4 gives none and the pass is skipped.
        const uint64_t columns = width > pass.x ? (uint64_t(width) - pass.x + pass.dx - 1) / pass.dx : 0;
        const uint64_t rows = height > pass.y ? (uint64_t(height) - pass.y + pass.dy - 1) / pass.dy : 0;
        if (columns == 0 || rows == 0)
            continue;
        // Rows are padded to whole bytes: 10 pixels of 1 bit need (10+7)/8 = 2 bytes.
        const uint64_t rowBytes = (columns * bitsPerPixel + 7) / 8;
        layout.filteredSize += rows * (rowBytes + 1);
        // Checked after each pass, so the sum stays far inside 64 bits and the size_t casts below
        // stay in range.
        if (layout.filteredSize > largestImageData) {
            reason = "the image is too large";
            return std::nullopt;
        }
        layout.subImages.push_back({size_t(rowBytes), size_t(rows)});
    }
    return layout;
}

// The IDAT run inflated; it must hold exactly `expected` bytes and end its zlib stream.
std::optional<Bytes> inflateImageData(
    const Bytes &file, const std::vector<Chunk> &chunks, uint64_t expected, std::string &reason)
{
    uint64_t compressed = 0;
    for (const Chunk &chunk : chunks) {
        if (chunk.type == chunkType("IDAT"))
            compressed += chunk.length;
    }
    // A cheap bound before allocating: 100 compressed bytes allow at most 100*1032+1024 = 104224
    // expected bytes, the 1024 giving slack for tiny images.
    if (expected > compressed * largestDeflateRatio + 1024) {
        reason = "the image data is too short for the image";
        return std::nullopt;
    }
    // One spare byte shows data beyond the expected size.
    Bytes out(expected + 1);
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        reason = "out of memory";
        return std::nullopt;
    }
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int status = Z_OK;
    for (const Chunk &chunk : chunks) {
        if (chunk.type != chunkType("IDAT"))
            continue;
        stream.next_in = const_cast<unsigned char *>(&file[chunk.dataStart()]);
        stream.avail_in = chunk.length;
        // The IDAT run is one zlib stream, so the same stream state carries on from chunk to chunk
        // until input runs out or inflate stops returning Z_OK.
        while (stream.avail_in > 0 && status == Z_OK)
            status = inflate(&stream, Z_NO_FLUSH);
        // Any status other than Z_OK, Z_STREAM_END included, stops reading further chunks.
        if (status != Z_OK)
            break;
    }
    const uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    // With expected 1000 the buffer holds 1001 bytes, so a stream with extra output reaches 1001
    // and is reported as too long.
    if (status != Z_STREAM_END || produced != expected) {
        reason = produced > expected ? "more image data than the image holds"
                                     : "the image data is damaged or short";
        return std::nullopt;
    }
    out.resize(expected);
    return out;
}

// Picks whichever neighbour is nearest to left + up - upLeft, preferring left, then up, on ties:
// left 10, up 20, upLeft 15 give estimate 15, and upLeft wins at distance 0.
unsigned char paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<unsigned char>(left);
    return static_cast<unsigned char>(toUp <= toUpLeft ? up : upLeft);
}

// The predictor of filter `type` for byte i of a row, from the unfiltered bytes.
inline unsigned char predict(
    int type, const unsigned char *row, const unsigned char *above, size_t i, size_t stride)
{
    // Bytes before the first whole pixel have no left neighbour and use 0; above is the previous
    // row of the same sub-image, or zeros for its first row.
    const int left = i >= stride ? row[i - stride] : 0;
    const int up = above[i];
    switch (type) {
    case 1:
        return static_cast<unsigned char>(left);
    case 2:
        return static_cast<unsigned char>(up);
    case 3:
        // The sum is taken in int so it does not wrap: left 200, up 101 predict 150.
        return static_cast<unsigned char>((left + up) / 2);
    case 4:
        return paeth(left, up, i >= stride ? above[i - stride] : 0);
    default:
        return 0;
    }
}

// Undoes the filters in place; the filter bytes are left as they were. False for an unknown filter.
bool unfilter(Bytes &data, const Layout &layout)
{
    size_t position = 0;
    for (const Layout::SubImage &sub : layout.subImages) {
        // Each sub-image's first row is filtered against an all-zero row, so a fresh zero row is
        // made per sub-image.
        const Bytes zeros(sub.rowBytes, 0);
        const unsigned char *above = zeros.data();
        for (size_t r = 0; r < sub.rows; ++r) {
            const int type = data[position];
            // The byte is read unsigned, so only the filter numbers 0 to 4 pass.
            if (type > 4)
                return false;
            unsigned char *row = &data[position + 1];
            // Works left to right in place, so the row[i - stride] that predict reads is already
            // unfiltered.
            for (size_t i = 0; i < sub.rowBytes; ++i)
                row[i] =
                    static_cast<unsigned char>(row[i] + predict(type, row, above, i, layout.filterStride));
            // The row just unfiltered becomes the above row of the next.
            above = row;
            position += sub.rowBytes + 1;
        }
    }
    return true;
}

// Writes the filter byte, then each byte minus its prediction modulo 256; out must hold length + 1
// bytes.
void filterRow(int type, const unsigned char *row, const unsigned char *above, size_t length, size_t stride,
    unsigned char *out)
{
    out[0] = static_cast<unsigned char>(type);
    for (size_t i = 0; i < length; ++i)
        out[i + 1] = static_cast<unsigned char>(row[i] - predict(type, row, above, i, stride));
}

// How the rows of a candidate are filtered.
enum class Strategy {
    original, // the file's own filter bytes
    none,
    sub,
    up,
    average,
    paeth,
    smallestSum, // per row, the filter whose output has the smallest sum of magnitudes
};
constexpr Strategy strategies[] = {Strategy::original, Strategy::none, Strategy::sub, Strategy::up,
    Strategy::average, Strategy::paeth, Strategy::smallestSum};

// Each byte counts as signed, so 0xFF scores 1 and 0x80 scores 128: small differences either way
// score low.
uint64_t sumOfMagnitudes(const unsigned char *filtered, size_t length)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += uint64_t(std::abs(int(static_cast<signed char>(filtered[i]))));
    return sum;
}

// The filtered image data of a strategy, from the unfiltered data (whose filter bytes are the
// file's own).
void filterImage(Strategy strategy, const Bytes &raw, const Layout &layout, Bytes &out)
{
    out.resize(raw.size());
    size_t position = 0;
    Bytes trial;
    for (const Layout::SubImage &sub : layout.subImages) {
        const Bytes zeros(sub.rowBytes, 0);
        const unsigned char *above = zeros.data();
        trial.resize(sub.rowBytes + 1);
        for (size_t r = 0; r < sub.rows; ++r) {
            // raw holds unfiltered rows, so above points into raw as well, never into out.
            const unsigned char *row = &raw[position + 1];
            int type = 0;
            switch (strategy) {
            case Strategy::original:
                // Reuses the filter byte unfilter left in place, giving back the file's own
                // filtering.
                type = raw[position];
                break;
            case Strategy::smallestSum: {
                uint64_t best = UINT64_MAX;
                // Tries filters 0 to 4 and keeps the first with the lowest sum, so ties go to the
                // lower filter number.
                for (int candidate = 0; candidate <= 4; ++candidate) {
                    filterRow(candidate, row, above, sub.rowBytes, layout.filterStride, trial.data());
                    const uint64_t sum = sumOfMagnitudes(trial.data() + 1, sub.rowBytes);
                    if (sum < best) {
                        best = sum;
                        type = candidate;
                    }
                }
                break;
            }
            default:
                // Follows the enum order: none gives 0, sub 1, up 2, average 3, paeth 4.
                type = int(strategy) - int(Strategy::none);
                break;
            }
            filterRow(type, row, above, sub.rowBytes, layout.filterStride, &out[position]);
            above = row;
            position += sub.rowBytes + 1;
        }
    }
}

// The size of the data compressed with zlib at its default level: a quick measure of how well a
// filter strategy will compress.
uint64_t quickCompressedSize(const Bytes &data)
{
    z_stream stream {};
    // zlib's default level, window and memory settings; on failure UINT64_MAX makes the strategy
    // sort last.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return UINT64_MAX;
    std::array<unsigned char, 1 << 16> buffer;
    stream.next_in = const_cast<unsigned char *>(data.data());
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    // Deflates with Z_FINISH into one reused 64 KiB buffer until the stream ends; only total_out
    // is kept, the output itself is overwritten.
    while (status == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        status = deflate(&stream, Z_FINISH);
    }
    const uint64_t size = status == Z_STREAM_END ? stream.total_out : UINT64_MAX;
    deflateEnd(&stream);
    return size;
}

Bytes zopfliCompress(const Bytes &data, int iterations)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    unsigned char *out = nullptr;
    size_t size = 0;
    // ZOPFLI_FORMAT_ZLIB gives the zlib stream IDAT data needs; the buffer is copied and then
    // released with free.
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &out, &size);
    Bytes result(out, out + size);
    std::free(out);
    return result;
}

// Writes length, type, data and the CRC over type and data, the layout readChunks checks.
void appendChunk(Bytes &out, uint32_t type, const unsigned char *data, size_t length)
{
    appendBigEndian(out, uint32_t(length));
    const size_t typeStart = out.size();
    appendBigEndian(out, type);
    out.insert(out.end(), data, data + length);
    appendBigEndian(out, uint32_t(crc32(0, &out[typeStart], uInt(length + 4))));
}

// The original file with its IDAT run replaced by the new compressed data.
Bytes assemble(const Bytes &file, const std::vector<Chunk> &chunks, const Bytes &compressed)
{
    Bytes out(signature.begin(), signature.end());
    out.reserve(file.size());
    bool dataWritten = false;
    for (const Chunk &chunk : chunks) {
        if (chunk.type != chunkType("IDAT")) {
            // Every chunk other than IDAT is copied byte for byte, CRC included, in its original
            // place.
            out.insert(out.end(), file.begin() + chunk.start, file.begin() + chunk.end());
            continue;
        }
        // The whole new stream goes in at the first IDAT; later IDATs of the run are dropped.
        if (dataWritten)
            continue;
        // The offset == 0 case still writes one IDAT when compressed is empty; a stream of
        // 0x7FFFFFFF + 10 bytes becomes two chunks, the second of 10 bytes.
        for (size_t offset = 0; offset < compressed.size() || offset == 0; offset += largestChunkLength) {
            const size_t length = std::min(largestChunkLength, compressed.size() - offset);
            appendChunk(out, chunkType("IDAT"), compressed.data() + offset, length);
        }
        dataWritten = true;
    }
    return out;
}

// A libpng decoder over a file in memory, used only to compare two files' pixels. Each call arms
// its own jump target, so that a libpng error ends just that call with false.
class Decoder
{
public:
    // m_file is held by reference, so the file must outlive the decoder.
    explicit Decoder(const Bytes &file)
        : m_file(file)
    {
        // Passing onError makes any libpng error longjmp back to the setjmp of the call in
        // progress.
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~Decoder()
    {
        if (m_png)
            png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Must be called before the others; false when the structs could not be created or libpng
    // failed on the header.
    bool readHeader()
    {
        if (!m_png || !m_info)
            return false;
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_set_read_fn(m_png, this, readBytes);
        png_set_benign_errors(m_png, 1);
        // Raises libpng's width and height limits to the 0x7FFFFFFF that layoutOf accepts, so an
        // accepted size is not refused here.
        png_set_user_limits(m_png, 0x7FFFFFFF, 0x7FFFFFFF);
        png_set_chunk_cache_max(m_png, 0);
        png_set_chunk_malloc_max(m_png, 0);
        png_read_info(m_png, m_info);
        // Makes rowBytes report the size of the rows png_read_row writes.
        png_read_update_info(m_png, m_info);
        return true;
    }
    size_t rowBytes() const { return png_get_rowbytes(m_png, m_info); }
    bool sameHeaderAs(const Decoder &other) const
    {
        return png_get_image_width(m_png, m_info) == png_get_image_width(other.m_png, other.m_info)
            && png_get_image_height(m_png, m_info) == png_get_image_height(other.m_png, other.m_info)
            && png_get_bit_depth(m_png, m_info) == png_get_bit_depth(other.m_png, other.m_info)
            && png_get_color_type(m_png, m_info) == png_get_color_type(other.m_png, other.m_info)
            && png_get_interlace_type(m_png, m_info) == png_get_interlace_type(other.m_png, other.m_info);
    }
    bool readRow(unsigned char *row)
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_row(m_png, row, nullptr);
        return true;
    }
    bool readEnd()
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_end(m_png, nullptr);
        return true;
    }

private:
    // libpng errors must not return, so this jumps back to the armed setjmp.
    static void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    // Warnings are ignored; only errors make a call fail.
    static void onWarning(png_structp, png_const_charp) { }
    static void readBytes(png_structp png, png_bytep out, size_t length)
    {
        auto *self = static_cast<Decoder *>(png_get_io_ptr(png));
        // A read past the end raises a libpng error, ending the current call with false.
        if (self->m_file.size() - self->m_position < length)
            png_error(png, "unexpected end of file");
        std::memcpy(out, self->m_file.data() + self->m_position, length);
        self->m_position += length;
    }

    const Bytes &m_file;
    size_t m_position = 0;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// True when libpng decodes both files without error to the same rows (sub-image by sub-image for
// interlaced files).
bool samePixels(const Bytes &a, const Bytes &b, const Layout &layout)
{
    Decoder first(a);
    Decoder second(b);
    // Both headers must parse and agree in width, height, depth, colour type and interlace before
    // rows are compared.
    if (!first.readHeader() || !second.readHeader() || !first.sameHeaderAs(second))
        return false;
    Bytes rowA(first.rowBytes());
    Bytes rowB(second.rowBytes());
    if (rowA.size() != rowB.size())
        return false;
    // Row counts come from layout, taken from the original's header, which assemble copied
    // unchanged into the result.
    for (const Layout::SubImage &sub : layout.subImages) {
        for (size_t r = 0; r < sub.rows; ++r) {
            // Zeroed before each read so bytes a row leaves untouched compare equal instead of
            // holding the previous row.
            std::fill(rowA.begin(), rowA.end(), 0);
            std::fill(rowB.begin(), rowB.end(), 0);
            if (!first.readRow(rowA.data()) || !second.readRow(rowB.data()) || rowA != rowB)
                return false;
        }
    }
    // Reading the end makes libpng go through the rest of each file, so an error there also fails
    // the comparison.
    return first.readEnd() && second.readEnd();
}

} // namespace

Result recompressPng(const Bytes &original, int iterations)
{
    std::string reason;
    const std::optional<std::vector<Chunk>> chunks = readChunks(original, reason);
    if (!chunks)
        return Result::refusedBecause(reason);
    // front() is the 13-byte IHDR that readChunks required.
    const std::optional<Layout> layout = layoutOf(&original[chunks->front().dataStart()], reason);
    if (!layout)
        return Result::refusedBecause(reason);
    // The layout must come first: its filteredSize is the exact amount of inflated data required.
    std::optional<Bytes> raw = inflateImageData(original, *chunks, layout->filteredSize, reason);
    if (!raw)
        return Result::refusedBecause(reason);
    if (!unfilter(*raw, *layout))
        return Result::refusedBecause("an unknown filter type");

    // Rank the strategies quickly, then spend zopfli's time on the most promising (a few of them
    // for small images, where it is cheap).
    std::vector<std::pair<uint64_t, Strategy>> ranking;
    Bytes candidate;
    for (Strategy strategy : strategies) {
        filterImage(strategy, *raw, *layout, candidate);
        ranking.emplace_back(quickCompressedSize(candidate), strategy);
    }
    // Sorted by quick size; equal sizes fall back to enum order, so original leads among ties.
    std::stable_sort(ranking.begin(), ranking.end());
    // Up to 1 MiB of filtered data gets three zopfli runs; larger images get only the best-ranked
    // strategy.
    const size_t tries = layout->filteredSize <= (1u << 20) ? 3 : 1;
    Bytes best;
    for (size_t i = 0; i < tries && i < ranking.size(); ++i) {
        filterImage(ranking[i].second, *raw, *layout, candidate);
        Bytes compressed = zopfliCompress(candidate, iterations);
        // best starts empty, so the first run always fills it; later runs replace it only when
        // strictly smaller.
        if (best.empty() || compressed.size() < best.size())
            best = std::move(compressed);
    }
    // Frees the unfiltered data and the last candidate before assembling, so they are not held
    // alongside the output.
    raw.reset();
    candidate = Bytes();

    Bytes result = assemble(original, *chunks, best);
    // The size check comes first, so a result that saves nothing is never decoded.
    if (result.size() >= original.size())
        return {Status::notSmaller, {}, {}};
    // Any row difference or libpng error in either file refuses the file.
    if (!samePixels(original, result, *layout))
        return Result::refusedBecause("the re-compressed file does not decode to the same pixels");
    return {Status::smaller, std::move(result), {}};
}

} // namespace optimizer
