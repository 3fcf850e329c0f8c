/*
 * Allocates a zeroed buffer of one byte per pixel, lets Qt paint into it through a QImage that
 * wraps it without copying, then hands that same buffer to libvips in takeOverlay. Ownership moves
 * once: takeOverlay clears every member before libvips takes the pointer, so the destructor frees
 * only a buffer that was never handed over.
 */
#include "platform/MaskCanvas.h"

#include "platform/VipsCall.h"
#include "platform/VipsRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using vips::VImage;

namespace platform {

MaskCanvas::MaskCanvas(const QSize &size)
{
    if (size.isEmpty())
        return;
    const size_t bytes = size_t(size.width()) * size_t(size.height());
    // Rejects sizes whose byte count overflows size_t or does not fit a qsizetype; such a canvas
    // stays null.
    if (bytes / size_t(size.width()) != size_t(size.height())
        || bytes > size_t(std::numeric_limits<qsizetype>::max()))
        return;
    // Rows without padding, as libvips takes them; freed by libvips (g_free) once handed over.
    m_pixels = static_cast<unsigned char *>(std::calloc(bytes, 1));
    if (!m_pixels)
        return;
    m_size = size;
    m_image = QImage(m_pixels, size.width(), size.height(), size.width(), QImage::Format_Alpha8);
}

MaskCanvas::~MaskCanvas()
{
    // The QImage is dropped before the buffer is freed, so no image refers to freed memory; after
    // takeOverlay the pointer is null.
    m_image = QImage();
    std::free(m_pixels);
}

std::optional<Image> MaskCanvas::takeOverlay(const SRGBColor &color, double opacity)
{
    if (isNull() || !std::isfinite(opacity) || !vipsRuntime::ensureStarted())
        return std::nullopt;
    opacity = std::clamp(opacity, 0.0, 1.0);
    // The canvas is null from here on, even when no overlay comes back.
    m_image = QImage();
    unsigned char *pixels = std::exchange(m_pixels, nullptr);
    const QSize size = std::exchange(m_size, QSize());
    const size_t bytes = size_t(size.width()) * size_t(size.height());
    // A colour component as a byte: 0.5 gives 127.5, rounded to 128.
    const auto channel = [](float value) { return std::round(std::clamp(double(value), 0.0, 1.0) * 255.0); };
    std::optional<Image> overlay = vipsCall("mask overlay", [&] {
        const VImage coverage =
            VImage::new_from_memory_steal(pixels, bytes, size.width(), size.height(), 1, VIPS_FORMAT_UCHAR);
        // Libvips owns the buffer now, so clearing the pointer keeps the free below from releasing
        // it twice.
        pixels = nullptr;
        // Coverage 200 at opacity 0.5 gives alpha 100; at full opacity the coverage is the alpha
        // as it stands.
        const VImage alpha = opacity == 1.0
            ? coverage
            : (coverage * opacity).round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
        const VImage rgb =
            coverage.new_from_image({channel(color.red), channel(color.green), channel(color.blue)});
        return Image(
            rgb.bandjoin(alpha).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    });
    std::free(pixels); // still here only when libvips refused to take it
    return overlay;
}

} // namespace platform
