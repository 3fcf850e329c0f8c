/*
 * Reduces an RGBA picture to a GIF palette with libimagequant. Frame stores the picture compactly,
 * as one or three colour bytes per pixel plus a one-bit opacity mask, and gives rows back as RGBA
 * on request. ColourReduction feeds those rows to the library through readRow. choosePalette must
 * succeed before dither or palette, which use the palette it sets. Both steps consult a shared
 * StopCheck, so a cancel ends the work and is reported as cancelled, and OpenMP is held to one
 * thread from construction until destruction.
 */
#include "platform/GifColourReduction.h"

#include <omp.h>

#include <cstring>

namespace platform::gif {

namespace {

// libvips' GIF saver at its default settings: 255 colours (one index stays free), the whole
// quality range, effort 7 (speed 4), full dithering.
constexpr int maximumColours = 255;
constexpr int quantisationSpeed = 4;
constexpr float ditheringLevel = 1.0f;
/// Rows the library reads between two looks at the stop.
constexpr int rowsPerStopCheck = 32;

} // namespace

StopCheck::StopCheck(const std::function<bool()> &isCancelled)
    : m_isCancelled(isCancelled)
{ }

// Once the callback has answered true, the flag stays set and the callback is not called again. An
// empty callback never stops.
bool StopCheck::operator()()
{
    if (!m_stopped.load() && m_isCancelled && m_isCancelled())
        m_stopped = true;
    return m_stopped.load();
}

// Grey frames keep one byte per pixel and colour frames three. The mask uses one bit per pixel,
// rounded up to whole bytes per row, so width 10 takes 2 bytes. The buffers start uninitialised,
// so each row must be stored before it is read.
Frame::Frame(int width, int height, bool grey, bool hasAlpha)
    : m_width(width)
    , m_height(height)
    , m_channels(grey ? 1 : 3)
    , m_maskStride(hasAlpha ? (size_t(width) + 7) / 8 : 0)
    , m_colours(std::make_unique_for_overwrite<unsigned char[]>(
          size_t(width) * size_t(height) * size_t(m_channels)))
{
    if (hasAlpha)
        m_opaque = std::make_unique_for_overwrite<unsigned char[]>(m_maskStride * size_t(height));
}

// Alpha of 128 or more counts as opaque. The mask row is cleared before its bits are set, and a
// transparent pixel's colour is stored as zero. Without a mask, transparency survives only as that
// black colour.
void Frame::storeRow(int y, const unsigned char *rgba)
{
    unsigned char *colour = m_colours.get() + size_t(y) * size_t(m_width) * size_t(m_channels);
    unsigned char *mask = m_opaque ? m_opaque.get() + size_t(y) * m_maskStride : nullptr;
    if (mask)
        std::memset(mask, 0, m_maskStride);
    for (int x = 0; x < m_width; ++x, rgba += 4, colour += m_channels) {
        const bool opaque = rgba[3] >= 128;
        if (mask && opaque)
            mask[x / 8] |= 1 << (x % 8);
        if (m_channels == 1) {
            colour[0] = opaque ? rgba[0] : 0;
        } else {
            colour[0] = opaque ? rgba[0] : 0;
            colour[1] = opaque ? rgba[1] : 0;
            colour[2] = opaque ? rgba[2] : 0;
        }
    }
}

// Grey frames read channel 0 three times, giving equal red, green and blue. A pixel whose mask bit
// is clear comes out all zero, alpha included; every other pixel is fully opaque.
void Frame::readRow(int y, unsigned char *rgba) const
{
    const unsigned char *colour = m_colours.get() + size_t(y) * size_t(m_width) * size_t(m_channels);
    const unsigned char *mask = m_opaque ? m_opaque.get() + size_t(y) * m_maskStride : nullptr;
    const int green = m_channels == 3 ? 1 : 0;
    const int blue = m_channels == 3 ? 2 : 0;
    for (int x = 0; x < m_width; ++x, rgba += 4, colour += m_channels) {
        if (mask && !((mask[x / 8] >> (x % 8)) & 1)) {
            std::memset(rgba, 0, 4);
            continue;
        }
        rgba[0] = colour[0];
        rgba[1] = colour[green];
        rgba[2] = colour[blue];
        rgba[3] = 255;
    }
}

void Frame::release()
{
    m_colours.reset();
    m_opaque.reset();
}

// Saves OpenMP's current thread count and sets it to one. The destructor restores it after
// releasing the library objects.
ColourReduction::ColourReduction(const Frame &frame, StopCheck &stop)
    : m_frame(frame)
    , m_stop(stop)
    , m_previousThreads(omp_get_max_threads())
{
    omp_set_num_threads(1);
}

ColourReduction::~ColourReduction()
{
    m_palette.reset();
    m_image.reset();
    m_attr.reset();
    omp_set_num_threads(m_previousThreads);
}

// The library calls this for each row. The stop callback is polled on every 32nd row (0, 32, 64
// ...) and only the flag is read in between. Once stopped, rows are filled with zeros instead of
// the frame's pixels.
void ColourReduction::readRow(liq_color rowOut[], int row, int width, void *user)
{
    auto *reduction = static_cast<ColourReduction *>(user);
    auto *rgba = reinterpret_cast<unsigned char *>(rowOut);
    const bool stopped = row % rowsPerStopCheck == 0 ? reduction->m_stop() : reduction->m_stop.wasStopped();
    if (stopped)
        std::memset(rgba, 0, size_t(width) * 4);
    else
        reduction->m_frame.readRow(row, rgba);
}

// Returning 0 asks the library to abort, which it reports as LIQ_ABORTED.
int ColourReduction::keepGoing(float, void *user)
{
    return (*static_cast<StopCheck *>(user))() ? 0 : 1;
}

// A minimum quality of 0 means a result is never rejected as too poor. first owns the result, so
// it is freed on every return, including cancellation.
GifResult ColourReduction::choosePalette()
{
    m_attr.reset(liq_attr_create());
    if (!m_attr)
        return GifResult::colourReductionFailed;
    liq_set_max_colors(m_attr.get(), maximumColours);
    liq_set_quality(m_attr.get(), 0, 100);
    liq_set_speed(m_attr.get(), quantisationSpeed);
    liq_attr_set_progress_callback(m_attr.get(), keepGoing, &m_stop);
    m_image.reset(liq_image_create_custom(m_attr.get(), readRow, this, m_frame.width(), m_frame.height(), 0));
    if (!m_image)
        return GifResult::colourReductionFailed;
    liq_result *chosen = nullptr;
    const liq_error error = liq_image_quantize(m_image.get(), m_attr.get(), &chosen);
    const LiqPointer<liq_result> first(chosen);
    // A palette finished after the stop was chosen partly from blank rows.
    if (error == LIQ_ABORTED || m_stop.wasStopped())
        return GifResult::cancelled;
    if (error != LIQ_OK)
        return GifResult::colourReductionFailed;
    return fixPalette(first.get());
}

// The chosen colours as fixed colours of a palette of their own, so that dithering does not move
// them.
GifResult ColourReduction::fixPalette(liq_result *chosen)
{
    const liq_palette *colours = liq_get_palette(chosen);
    unsigned char onePixel[4] = {0, 0, 0, 0};
    // A one-pixel image carries the chosen colours as fixed colours. Quantising it gives the
    // result that dither later applies to the real image.
    const LiqPointer<liq_image> carrier(liq_image_create_rgba(m_attr.get(), onePixel, 1, 1, 0));
    if (!carrier)
        return GifResult::colourReductionFailed;
    for (unsigned i = 0; i < colours->count; ++i)
        liq_image_add_fixed_color(carrier.get(), colours->entries[i]);
    liq_result *fixed = nullptr;
    const liq_error error = liq_image_quantize(carrier.get(), m_attr.get(), &fixed);
    if (error == LIQ_ABORTED)
        return GifResult::cancelled;
    if (error != LIQ_OK)
        return GifResult::colourReductionFailed;
    m_palette.reset(fixed);
    // A transparent entry, when there is one, comes first.
    const liq_palette *final = liq_get_palette(fixed);
    m_hasTransparency = final->count > 0 && final->entries[0].a == 0;
    return GifResult::written;
}

// rows must hold one writable buffer of width bytes per image row, which receive palette indices.
// The image is read again through readRow here, so the frame must still hold its pixels and
// release must come only afterwards.
GifResult ColourReduction::dither(unsigned char *const *rows)
{
    liq_result_set_progress_callback(m_palette.get(), keepGoing, &m_stop);
    liq_set_dithering_level(m_palette.get(), ditheringLevel);
    const liq_error remapped =
        liq_write_remapped_image_rows(m_palette.get(), m_image.get(), const_cast<unsigned char **>(rows));
    if (remapped == LIQ_ABORTED || m_stop.wasStopped())
        return GifResult::cancelled;
    return remapped == LIQ_OK ? GifResult::written : GifResult::colourReductionFailed;
}

// Valid only after choosePalette has succeeded, and only while this object lives.
const liq_palette &ColourReduction::palette()
{
    return *liq_get_palette(m_palette.get());
}

} // namespace platform::gif
