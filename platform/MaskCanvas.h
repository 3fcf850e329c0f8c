#pragma once

#include "platform/Image.h"
#include "platform/SRGBColor.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace platform {

/// A one-channel coverage mask to draw a one-colour mark into (text, a script pattern), then
/// handed to the engine as an image of that colour: one byte per pixel while drawing and no copy
/// of the pixels afterwards, so a mask the size of a photo costs a quarter of a colour bitmap.
///
/// Draw into `image()` with a QPainter in any colour: only the alpha (coverage) is kept. Then
/// `takeOverlay` turns the mask into the mark; the canvas is empty afterwards.
class MaskCanvas
{
public:
    /// A transparent mask of `size` pixels; null when the size is empty or the memory is lacking.
    explicit MaskCanvas(const QSize &size);
    ~MaskCanvas();
    MaskCanvas(const MaskCanvas &) = delete;
    MaskCanvas &operator=(const MaskCanvas &) = delete;

    bool isNull() const { return m_pixels == nullptr; }
    QSize size() const { return m_size; }
    /// An 8-bit alpha image over the mask's pixels (null for a null canvas).
    QImage &image() { return m_image; }

    /// The mark: `color` (its own alpha ignored) with the mask's coverage × `opacity` (clamped to
    /// 0..1) as straight alpha, 8-bit sRGB. None for a null canvas, a non-finite opacity, or when
    /// libvips refuses.
    std::optional<Image> takeOverlay(const SRGBColor &color, double opacity);

private:
    QSize m_size;
    unsigned char *m_pixels = nullptr;
    QImage m_image;
};

} // namespace platform
