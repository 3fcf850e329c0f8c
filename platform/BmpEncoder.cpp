#include "platform/BmpEncoder.h"

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

namespace platform::bmp {

namespace {

constexpr qint64 fileHeaderBytes = 14;
constexpr qint64 infoHeaderBytes = 40;
constexpr int greyPaletteColours = 256;

// Where the parts of a BMP of the pixels lie in its file.
struct Layout
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int paletteColours = 0;
    qint64 rowBytes = 0;
    qint64 pixelOffset = 0;
    qint64 fileBytes = 0;
};

std::optional<Layout> layoutOf(const vips::VImage &pixels)
{
    Layout layout;
    layout.width = pixels.width();
    layout.height = pixels.height();
    const bool grey = pixels.bands() == 1;
    layout.bitsPerPixel = grey ? 8 : 24;
    layout.paletteColours = grey ? greyPaletteColours : 0;
    layout.rowBytes = (qint64(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    layout.pixelOffset = fileHeaderBytes + infoHeaderBytes + qint64(layout.paletteColours) * 4;
    layout.fileBytes = layout.pixelOffset + layout.rowBytes * layout.height;
    if (layout.fileBytes > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return layout;
}

template<typename T>
void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// Pixels a metre from the image's pixels a millimetre.
qint32 pixelsPerMetre(double pixelsPerMillimetre)
{
    const double perMetre = std::round(pixelsPerMillimetre * 1000.0);
    return std::isfinite(perMetre) && perMetre > 0 && perMetre <= std::numeric_limits<qint32>::max()
        ? qint32(perMetre)
        : 0;
}

// The file header, the info header and the palette.
QByteArray headers(const Layout &layout, const vips::VImage &pixels)
{
    QByteArray bytes;
    bytes.append("BM", 2);
    append(bytes, quint32(layout.fileBytes));
    append(bytes, quint32(0)); // reserved
    append(bytes, quint32(layout.pixelOffset));
    append(bytes, quint32(infoHeaderBytes));
    append(bytes, qint32(layout.width));
    append(bytes, qint32(layout.height)); // positive: the rows run bottom-up
    append(bytes, quint16(1)); // planes
    append(bytes, quint16(layout.bitsPerPixel));
    append(bytes, quint32(0)); // no compression
    append(bytes, quint32(layout.rowBytes * layout.height));
    append(bytes, pixelsPerMetre(pixels.xres()));
    append(bytes, pixelsPerMetre(pixels.yres()));
    append(bytes, quint32(layout.paletteColours)); // colours used
    append(bytes, quint32(layout.paletteColours)); // colours important
    for (int level = 0; level < layout.paletteColours; ++level) {
        const char entry[4] = {char(level), char(level), char(level), 0}; // blue, green, red, unused
        bytes.append(entry, sizeof entry);
    }
    return bytes;
}

struct Sink
{
    Layout layout;
    TemporaryOutputFile *file;
    const std::function<bool()> *isCancelled;
    std::vector<unsigned char> strip;
    /// How the write ended when it ended here, rather than in computing the pixels.
    std::optional<BmpResult> ending;
};

// The row of `width` pixels at `from` as the file stores it at `to`, which is zeroed.
void storeRow(const unsigned char *from, unsigned char *to, int width, int bitsPerPixel)
{
    if (bitsPerPixel == 8) {
        std::memcpy(to, from, size_t(width));
        return;
    }
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

// Writes the rows of `area`, the whole width, as one block: bottom-up, they lie together in the
// file, the last row first.
int writeRows(VipsRegion *region, VipsRect *area, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    if ((*sink->isCancelled)()) {
        sink->ending = BmpResult::cancelled;
        return -1;
    }
    const Layout &layout = sink->layout;
    sink->strip.assign(size_t(layout.rowBytes * area->height), 0);
    for (int i = 0; i < area->height; ++i) {
        storeRow(VIPS_REGION_ADDR(region, area->left, area->top + i),
            sink->strip.data() + size_t(layout.rowBytes * (area->height - 1 - i)), layout.width,
            layout.bitsPerPixel);
    }
    const qint64 lastRowFromTheBottom = layout.height - area->top - area->height;
    const off_t at = off_t(layout.pixelOffset + lastRowFromTheBottom * layout.rowBytes);
    if (::lseek(sink->file->descriptor(), at, SEEK_SET) != at
        || !sink->file->write(sink->strip.data(), qint64(sink->strip.size()))) {
        sink->ending = BmpResult::writeFailed;
        return -1;
    }
    return 0;
}

} // namespace

BmpResult writeBmp(
    const vips::VImage &pixels, TemporaryOutputFile &file, const std::function<bool()> &isCancelled)
{
    const std::optional<Layout> layout = layoutOf(pixels);
    if (!layout)
        return BmpResult::tooLarge;
    if (isCancelled())
        return BmpResult::cancelled;
    const QByteArray header = headers(*layout, pixels);
    if (!file.write(header.constData(), header.size()))
        return BmpResult::writeFailed;
    Sink sink {*layout, &file, &isCancelled, {}, std::nullopt};
    if (vips_sink_disc(pixels.get_image(), writeRows, &sink) != 0)
        return sink.ending.value_or(BmpResult::pixelsFailed);
    return BmpResult::written;
}

} // namespace platform::bmp
