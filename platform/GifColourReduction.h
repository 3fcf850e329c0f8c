#pragma once

#include "platform/GifEncoder.h"

#include <libimagequant.h>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::gif {

/// Whether a GIF write was stopped: asks the caller's `isCancelled` (none: never stopped) until it
/// says yes, and never again after that. Any thread.
class StopCheck
{
public:
    explicit StopCheck(const std::function<bool()> &isCancelled);

    /// Asks, unless the answer was already yes.
    bool operator()();
    /// The last answer, without asking.
    bool wasStopped() const { return m_stopped.load(); }

private:
    const std::function<bool()> &m_isCancelled;
    std::atomic<bool> m_stopped = false;
};

/// A photo's pixels held for its GIF colour reduction, in the fewest bytes the reduction needs:
/// one a pixel for grey, three for colour, and one bit a pixel for opacity when the photo has an
/// alpha band. A GIF pixel is opaque or transparent, so a pixel whose alpha is below half is held
/// as transparent black and any other as opaque. All rows are stored, from one thread, before any is
/// read; rows may be read from several threads at once.
class Frame
{
public:
    /// Room for `width` × `height` pixels (std::bad_alloc when the memory is not there).
    Frame(int width, int height, bool grey, bool hasAlpha);

    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Takes row `y` from `width` 8-bit RGBA pixels (grey: the red sample).
    void storeRow(int y, const unsigned char *rgba);
    /// Writes row `y` as `width` 8-bit RGBA pixels: opaque ones with alpha 255, the others 0, 0, 0, 0.
    void readRow(int y, unsigned char *rgba) const;
    /// Gives the pixels' memory back; no row may be read after.
    void release();

private:
    int m_width;
    int m_height;
    int m_channels;
    size_t m_maskStride;
    std::unique_ptr<unsigned char[]> m_colours;
    std::unique_ptr<unsigned char[]> m_opaque;
};

/// The colour reduction of one frame as libvips' GIF saver does it at its default settings: a
/// palette of at most 255 colours chosen for the frame (libimagequant at effort 7, the whole
/// quality range), kept fixed, and the frame dithered onto it (Floyd-Steinberg at full strength).
///
/// The library reads the frame through a row callback, so no second copy of the photo is made. Both
/// steps ask `stop` every few rows they read and between their stages, and end with `cancelled`
/// soon after it says yes: once stopped, the rows handed over are blank, so that the library
/// hurries through the stage it is in, and its result is dropped. Some stages read no rows (the
/// noise map's smoothing below about 22 megapixels, a round of the palette search) and run on for
/// up to about a second of processor time on a large photo. While this object lives, the library's
/// OpenMP loops run on the calling thread alone: several photos are written at once, and a team of
/// threads per photo makes each wait for the slowest of its threads, which on a busy machine turns
/// a tenth of a second into seconds.
///
/// `frame` and `stop` must outlive this object. One thread.
class ColourReduction
{
public:
    ColourReduction(const Frame &frame, StopCheck &stop);
    ~ColourReduction();
    ColourReduction(const ColourReduction &) = delete;
    ColourReduction &operator=(const ColourReduction &) = delete;

    /// Chooses the palette: `written` when chosen.
    GifResult choosePalette();
    /// After a palette was chosen: one palette index for each pixel, into `rows` (one pointer for
    /// each row of the frame, each with room for its width). `written` when done.
    GifResult dither(unsigned char *const *rows);

    /// The chosen colours, valid until this object goes.
    const liq_palette &palette();
    /// Whether palette index 0 stands for the transparent pixels.
    bool hasTransparency() const { return m_hasTransparency; }

private:
    struct LiqDeleter
    {
        void operator()(liq_attr *attr) const { liq_attr_destroy(attr); }
        void operator()(liq_image *image) const { liq_image_destroy(image); }
        void operator()(liq_result *result) const { liq_result_destroy(result); }
    };
    template<typename T>
    using LiqPointer = std::unique_ptr<T, LiqDeleter>;

    static void readRow(liq_color rowOut[], int row, int width, void *user);
    static int keepGoing(float progress, void *user);
    GifResult fixPalette(liq_result *chosen);

    const Frame &m_frame;
    StopCheck &m_stop;
    int m_previousThreads;
    LiqPointer<liq_attr> m_attr;
    LiqPointer<liq_image> m_image;
    LiqPointer<liq_result> m_palette;
    bool m_hasTransparency = false;
};

} // namespace platform::gif
