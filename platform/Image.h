#pragma once

#include "platform/PixelFormat.h"

#include <vips/vips8>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

namespace platform {

/// Whether the pixels of an image may be read in any order (random) or only top to bottom once
/// (sequential: cheapest for a file that is decoded, scaled and written in one pass).
enum class PixelAccess {
    random,
    sequential,
};

/// An image of the engine: a lazy libvips image (nothing is decoded or computed until pixels are
/// read or written) with its pixel format. Origin at the top-left corner, y downwards. Alpha, when
/// present, is the last band and straight, as the savers expect it.
///
/// Values are cheap to copy and safe to share between threads. Every operation leaves the receiver
/// unchanged and returns a new image, or none when libvips refuses the operation, so callers can
/// fall back to their input; no libvips exception leaves this class. Operations keep the bit depth
/// and the alpha band of the receiver unless they say otherwise.
///
/// Get one from `ImageSource` (files), `fromQImage` (drawn marks) or by wrapping a `vips::VImage`.
class Image
{
public:
    /// The null image.
    Image() = default;
    /// Wraps a libvips image; `access` says whether its rows may be read in any order.
    explicit Image(vips::VImage image, PixelAccess access = PixelAccess::random);

    /// An image holding a copy of the pixels of `image`: 1 band for 8-bit greyscale, 3 bands for
    /// colour without alpha, 4 straight RGBA bands otherwise (premultiplied formats are converted),
    /// 8 bits per sample, sRGB. None for a null QImage.
    static std::optional<Image> fromQImage(const QImage &image);

    bool isNull() const { return m_image.is_null(); }
    int width() const;
    int height() const;
    QSize size() const { return {width(), height()}; }
    PixelFormat pixelFormat() const;
    bool hasAlpha() const;
    PixelAccess access() const { return m_access; }

    /// The libvips image, for engine code that builds its own pipelines on it.
    const vips::VImage &vipsImage() const { return m_image; }

    /// 8-bit sRGB pixels as a premultiplied ARGB32 QImage, for drawing with QPainter. Evaluates the
    /// whole pipeline; a null QImage on failure.
    QImage toQImage() const;

    /// Computes the pixels now and keeps them in memory; none when they cannot be computed (a
    /// truncated file, for instance). The result allows random access.
    std::optional<Image> copiedToMemory() const;
    /// The same, computed one row at a time on the calling thread and given up as soon as
    /// `isCancelled`, asked before each row, answers true (none then). A row of a scaled-down image
    /// pulls only its share of the source's rows, so the answer is heeded however large the source.
    std::optional<Image> copiedToMemory(const std::function<bool()> &isCancelled) const;

    /// Turned upright according to an EXIF orientation (1 to 8): 2 mirror left to right, 3 half
    /// turn, 4 mirror top to bottom, 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter
    /// turn counter-clockwise. Exact pixel permutations; the result's orientation tag is 1. Any
    /// other value gives the image unchanged.
    std::optional<Image> oriented(int orientation) const;
    /// The inverse of `oriented`: brings an upright image back to the layout stored under that
    /// orientation (6 and 8 swap, the others are their own inverse), tagged with it.
    std::optional<Image> unoriented(int orientation) const;

    /// Scaled with a Lanczos-3 kernel to exactly `width` × `height` (aspect ratio as given), the
    /// edges extended rather than faded. Alpha is scaled premultiplied. None for sides below 1.
    std::optional<Image> scaled(int width, int height) const;

    /// Alpha multiplied by `factor` (clamped to 0..1); an image without alpha gains an alpha band
    /// of that opacity. None for a non-finite factor.
    std::optional<Image> alphaScaled(double factor) const;

    /// Turned by `degrees` clockwise (as seen with y downwards) about its centre, into the bounding
    /// box of the turned image; the corners it leaves uncovered are transparent (an alpha band is
    /// added when needed). Bilinear on premultiplied pixels; quarter turns are exact. None for a
    /// non-finite angle.
    std::optional<Image> rotated(double degrees) const;

    /// `overlay` drawn over this image (source over) with its top-left corner at (x, y); the parts
    /// outside are clipped and the result has this image's size, depth and alpha. The overlay is
    /// converted to this image's colour model; a grey image under a colour overlay, and a CMYK or
    /// Lab image, become RGB (sRGB, at their own depth) and lose their profile. An overlay with a
    /// colour profile of its own has its colours converted as `inColourSpaceOver` says; none of
    /// the overlay's metadata reaches the result. Only the covered rectangle is blended.
    std::optional<Image> composited(const Image &overlay, int x, int y) const;

    /// This image's colours as `composited` draws them over an image of `base`'s format: when it
    /// carries a colour profile of its own, converted from it into the profile of the RGB image it
    /// is drawn on (`base`'s own, or sRGB when `base` has none or becomes RGB under it). Depth and
    /// alpha stay; the result carries the profile converted into. The image as it is when it
    /// carries no profile, the target's, or one that cannot be used.
    Image inColourSpaceOver(const PixelFormat &base) const;

    /// The part of the image inside `rect`, clipped to the image; none when nothing is left.
    std::optional<Image> cropped(const QRect &rect) const;

private:
    // This image with random access to its rows (a sequential one is computed into memory).
    vips::VImage randomAccessImage() const;
    vips::VImage uprightPixels(int orientation) const;

    vips::VImage m_image;
    PixelAccess m_access = PixelAccess::random;
};

/// The colour family of a libvips image, from its interpretation and bands.
ColorModel colorModelOf(const vips::VImage &image);

} // namespace platform
