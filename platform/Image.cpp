#include "platform/Image.h"

#include "platform/IccProfile.h"
#include "platform/VipsCall.h"
#include "platform/VipsRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using vips::VImage;

namespace platform {

namespace {

int bitsPerSampleOf(VipsBandFormat format)
{
    switch (format) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
        return 8;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
        return 16;
    case VIPS_FORMAT_UINT:
    case VIPS_FORMAT_INT:
    case VIPS_FORMAT_FLOAT:
        return 32;
    case VIPS_FORMAT_DOUBLE:
    case VIPS_FORMAT_COMPLEX:
        return 64;
    case VIPS_FORMAT_DPCOMPLEX:
        return 128;
    default:
        return 0;
    }
}

bool isFloatFormat(VipsBandFormat format)
{
    return vips_band_format_isfloat(format) || vips_band_format_iscomplex(format);
}

bool isSixteenBit(const VImage &image)
{
    const VipsInterpretation interpretation = image.interpretation();
    return image.format() == VIPS_FORMAT_USHORT || interpretation == VIPS_INTERPRETATION_RGB16
        || interpretation == VIPS_INTERPRETATION_GREY16;
}

// The value of an opaque alpha sample.
double maxAlpha(const VImage &image)
{
    return isSixteenBit(image) ? 65535.0 : 255.0;
}

// Back to `format` after float arithmetic: rounded to nearest for integer formats, then clipped.
VImage castRounded(const VImage &image, VipsBandFormat format)
{
    if (image.format() == format)
        return image;
    if (vips_band_format_isint(format) && vips_band_format_isfloat(image.format()))
        return image.round(VIPS_OPERATION_ROUND_RINT).cast(format);
    return image.cast(format);
}

VImage withoutAlpha(const VImage &image)
{
    return image.extract_band(0, VImage::option()->set("n", image.bands() - 1));
}

VImage withOpaqueAlpha(const VImage &image)
{
    return image.has_alpha() ? image : image.bandjoin_const({maxAlpha(image)});
}

// The image with its interpretation made explicit (loaders and bandjoins can leave MULTIBAND).
VImage withSaneInterpretation(const VImage &image)
{
    const VipsInterpretation guessed = vips_image_guess_interpretation(image.get_image());
    if (guessed == image.interpretation())
        return image;
    return image.copy(VImage::option()->set("interpretation", guessed));
}

// The RGB interpretation at the depth of `image`.
VipsInterpretation rgbInterpretationFor(const VImage &image)
{
    return isSixteenBit(image) ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
}

// A copy without the embedded profile (the pixels left the colour space it describes).
VImage withoutProfile(const VImage &image)
{
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return image;
    VImage copy = image.copy();
    copy.remove(VIPS_META_ICC_NAME);
    return copy;
}

// A copy without metadata: no profile, EXIF, XMP or loader's field of its own. The library's own
// bookkeeping ("vips-sequential" ...) stays.
VImage withoutMetadata(const VImage &image)
{
    VImage copy = image.copy();
    char **names = vips_image_get_fields(copy.get_image());
    for (int i = 0; names && names[i]; ++i) {
        if (!QByteArrayView(names[i]).startsWith("vips-"))
            vips_image_remove(copy.get_image(), names[i]);
    }
    g_strfreev(names);
    return copy;
}

// Whether an image of `model` is made RGB to have `overlay` drawn over it: any but an RGB one,
// except a grey one under a grey overlay.
bool becomesRgbUnder(ColorModel model, const VImage &overlay)
{
    return model != ColorModel::rgb
        && !(model == ColorModel::grey && colorModelOf(overlay) == ColorModel::grey);
}

// The colours of `overlay`, which carries a profile of its own, moved into the colour space of an
// RGB reference whose embedded profile is `target` (sRGB when empty). Depth and alpha stay. An
// overlay without a profile, with the reference's, with one that cannot be used, or over a
// reference of another `model` stays as it is.
VImage inColourSpaceOf(const VImage &overlay, ColorModel model, const QByteArray &target)
{
    const QByteArray own = iccProfileOf(overlay);
    if (own.isEmpty() || own == target || model != ColorModel::rgb)
        return overlay;
    try {
        const VImage colour = overlay.has_alpha() ? withoutAlpha(overlay) : overlay;
        const int depth = isSixteenBit(overlay) ? 16 : 8;
        VImage converted;
        if (target.isEmpty()) {
            converted = colour.icc_transform("srgb",
                VImage::option()
                    ->set("embedded", true)
                    ->set("intent", VIPS_INTENT_RELATIVE)
                    ->set("depth", depth));
        } else {
            // Without a profile named, the export takes the one the image carries.
            VImage connection = colour.icc_import(VImage::option()->set("embedded", true)).copy();
            vips_image_set_blob_copy(
                connection.get_image(), VIPS_META_ICC_NAME, target.constData(), size_t(target.size()));
            converted = connection.icc_export(
                VImage::option()->set("intent", VIPS_INTENT_RELATIVE)->set("depth", depth));
        }
        if (overlay.has_alpha())
            converted = converted.bandjoin(overlay[overlay.bands() - 1].cast(converted.format()));
        return converted;
    } catch (const vips::VError &) {
        vips_error_clear();
        return overlay;
    }
}

// `image` in the colour space of `reference`, at its depth, with an alpha band, and without
// metadata of its own (the compositing would hand it to the result where `reference` has none).
VImage matchedOverlay(const VImage &overlay, const VImage &reference)
{
    VImage converted =
        withSaneInterpretation(inColourSpaceOf(overlay, colorModelOf(reference), iccProfileOf(reference)));
    if (converted.interpretation() != reference.interpretation())
        converted = converted.colourspace(reference.interpretation());
    converted = withOpaqueAlpha(converted);
    return withoutMetadata(castRounded(converted, reference.format()));
}

// `over` (in the colour space and format of `under`, with alpha) drawn over `under` at (x, y); the
// result has the size, bands and format of `under`.
VImage blendedOver(const VImage &under, const VImage &over, int x, int y)
{
    VImage blended = under.composite2(over, VIPS_BLEND_MODE_OVER,
        VImage::option()->set("x", x)->set("y", y)->set("compositing_space", under.interpretation()));
    if (!under.has_alpha())
        blended = withoutAlpha(blended);
    return castRounded(blended, under.format());
}

// The image with its orientation tag set, so that a saver writes a tag that describes the pixels.
VImage withOrientationTag(const VImage &image, int orientation)
{
    VImage tagged = image.copy();
    tagged.set(VIPS_META_ORIENTATION, orientation);
    return tagged;
}

VImage rotatedByQuarterTurns(const VImage &image, int quarterTurns)
{
    switch (quarterTurns) {
    case 1:
        return image.rot(VIPS_ANGLE_D90);
    case 2:
        return image.rot(VIPS_ANGLE_D180);
    case 3:
        return image.rot(VIPS_ANGLE_D270);
    default:
        return image;
    }
}

// Turns `image` by `degrees` clockwise about its centre into the bounding box, pixel centres
// mapped exactly, the uncovered corners transparent.
VImage rotatedAboutCentre(const VImage &image, double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double width = image.width();
    const double height = image.height();
    // A tolerance keeps rounding noise of the sine and cosine from adding a row or a column.
    const int boxWidth =
        std::max(1, int(std::ceil(std::abs(width * cosine) + std::abs(height * sine) - 1e-6)));
    const int boxHeight =
        std::max(1, int(std::ceil(std::abs(width * sine) + std::abs(height * cosine) - 1e-6)));

    const VipsBandFormat format = image.format();
    const double alphaMax = maxAlpha(image);
    const VImage premultiplied =
        withOpaqueAlpha(image).premultiply(VImage::option()->set("max_alpha", alphaMax));
    // libvips puts pixel centres on integer coordinates: shift by half a pixel on both sides.
    const VImage turned = premultiplied.affine({cosine, -sine, sine, cosine},
        VImage::option()
            ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
            ->set("oarea", std::vector<int> {0, 0, boxWidth, boxHeight})
            ->set("idx", 0.5 - width / 2.0)
            ->set("idy", 0.5 - height / 2.0)
            ->set("odx", boxWidth / 2.0 - 0.5)
            ->set("ody", boxHeight / 2.0 - 0.5)
            ->set("extend", VIPS_EXTEND_BACKGROUND)
            ->set("background", std::vector<double> {0.0}));
    return castRounded(turned.unpremultiply(VImage::option()->set("max_alpha", alphaMax)), format);
}

} // namespace

ColorModel colorModelOf(const VImage &image)
{
    switch (vips_image_guess_interpretation(image.get_image())) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return ColorModel::grey;
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_scRGB:
        return ColorModel::rgb;
    case VIPS_INTERPRETATION_CMYK:
        return ColorModel::cmyk;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return ColorModel::lab;
    default:
        return ColorModel::other;
    }
}

Image::Image(VImage image, PixelAccess access)
    : m_image(std::move(image))
    , m_access(access)
{ }

std::optional<Image> Image::fromQImage(const QImage &image)
{
    if (image.isNull() || !vipsRuntime::ensureStarted())
        return std::nullopt;
    QImage source;
    int bands = 4;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    if (image.format() == QImage::Format_Grayscale8) {
        source = image;
        bands = 1;
        interpretation = VIPS_INTERPRETATION_B_W;
    } else if (!image.hasAlphaChannel()) {
        source = image.convertToFormat(QImage::Format_RGB888);
        bands = 3;
    } else {
        source = image.convertToFormat(QImage::Format_RGBA8888);
    }
    if (source.isNull())
        return std::nullopt;
    const size_t rowBytes = size_t(source.width()) * size_t(bands);
    const size_t size = rowBytes * size_t(source.height());
    auto *pixels = static_cast<uchar *>(std::malloc(size));
    if (!pixels)
        return std::nullopt;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(pixels + size_t(y) * rowBytes, source.constScanLine(y), rowBytes);
    return vipsCall("image from QImage", [&] {
        VImage wrapped = VImage::new_from_memory_steal(
            pixels, size, source.width(), source.height(), bands, VIPS_FORMAT_UCHAR);
        return Image(wrapped.copy(VImage::option()->set("interpretation", interpretation)));
    });
}

int Image::width() const
{
    return isNull() ? 0 : m_image.width();
}

int Image::height() const
{
    return isNull() ? 0 : m_image.height();
}

bool Image::hasAlpha() const
{
    return !isNull() && m_image.has_alpha();
}

PixelFormat Image::pixelFormat() const
{
    PixelFormat format;
    if (isNull())
        return format;
    format.bands = m_image.bands();
    format.bitsPerSample = bitsPerSampleOf(m_image.format());
    format.isFloat = isFloatFormat(m_image.format());
    format.hasAlpha = m_image.has_alpha();
    format.colorModel = colorModelOf(m_image);
    format.iccProfile = iccProfileOf(m_image);
    return format;
}

QImage Image::toQImage() const
{
    if (isNull())
        return QImage();
    const std::optional<QImage> converted = vipsCall("image to QImage", [&] {
        VImage rgb = withSaneInterpretation(m_image);
        if (rgb.interpretation() != VIPS_INTERPRETATION_sRGB)
            rgb = rgb.colourspace(VIPS_INTERPRETATION_sRGB);
        rgb = castRounded(rgb, VIPS_FORMAT_UCHAR);
        rgb = withOpaqueAlpha(rgb);
        if (rgb.bands() > 4)
            rgb = rgb.extract_band(0, VImage::option()->set("n", 4));
        size_t size = 0;
        void *pixels = rgb.write_to_memory(&size);
        QImage result(rgb.width(), rgb.height(), QImage::Format_RGBA8888);
        const size_t rowBytes = size_t(rgb.width()) * 4;
        if (!result.isNull() && size == rowBytes * size_t(rgb.height())) {
            for (int y = 0; y < rgb.height(); ++y)
                std::memcpy(
                    result.scanLine(y), static_cast<const uchar *>(pixels) + size_t(y) * rowBytes, rowBytes);
        } else {
            result = QImage();
        }
        g_free(pixels);
        return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
    return converted.value_or(QImage());
}

std::optional<Image> Image::copiedToMemory() const
{
    if (isNull())
        return std::nullopt;
    return vipsCall("image into memory", [&] { return Image(m_image.copy_memory()); });
}

std::optional<Image> Image::copiedToMemory(const std::function<bool()> &isCancelled) const
{
    if (isNull())
        return std::nullopt;
    const std::optional<VImage> copied = vipsCall("image into memory", [&] {
        // A memory image with this image's fields and metadata, filled row by row.
        VImage out(vips_image_new_memory());
        VipsImage *in = m_image.get_image();
        if (vips_image_pipelinev(out.get_image(), VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0
            || vips_image_write_prepare(out.get_image()) != 0)
            throw vips::VError();
        std::unique_ptr<VipsRegion, void (*)(gpointer)> region(vips_region_new(in), g_object_unref);
        for (int y = 0; y < m_image.height(); ++y) {
            if (isCancelled())
                return VImage();
            const VipsRect row {0, y, m_image.width(), 1};
            if (vips_region_prepare(region.get(), &row) != 0
                || vips_image_write_line(out.get_image(), y, VIPS_REGION_ADDR(region.get(), 0, y)) != 0)
                throw vips::VError();
        }
        return out;
    });
    if (!copied || copied->is_null())
        return std::nullopt;
    return Image(*copied);
}

VImage Image::randomAccessImage() const
{
    return m_access == PixelAccess::random ? m_image : m_image.copy_memory();
}

// The pixels permuted as `orientation` turns a stored image upright.
VImage Image::uprightPixels(int orientation) const
{
    if (orientation == 2)
        return m_image.flip(VIPS_DIRECTION_HORIZONTAL);
    const VImage source = randomAccessImage();
    switch (orientation) {
    case 3:
        return source.rot(VIPS_ANGLE_D180);
    case 4:
        return source.flip(VIPS_DIRECTION_VERTICAL);
    case 5:
        return source.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
    case 6:
        return source.rot(VIPS_ANGLE_D90);
    case 7:
        return source.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
    default:
        return source.rot(VIPS_ANGLE_D270);
    }
}

std::optional<Image> Image::oriented(int orientation) const
{
    if (isNull())
        return std::nullopt;
    if (orientation < 2 || orientation > 8)
        return *this;
    return vipsCall("orientation", [&] {
        const PixelAccess access = orientation == 2 ? m_access : PixelAccess::random;
        return Image(withOrientationTag(uprightPixels(orientation), 1), access);
    });
}

std::optional<Image> Image::unoriented(int orientation) const
{
    if (isNull())
        return std::nullopt;
    if (orientation < 2 || orientation > 8)
        return *this;
    const int inverse = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
    return vipsCall("orientation", [&] {
        const PixelAccess access = inverse == 2 ? m_access : PixelAccess::random;
        return Image(withOrientationTag(uprightPixels(inverse), orientation), access);
    });
}

std::optional<Image> Image::scaled(int width, int height) const
{
    if (isNull() || width < 1 || height < 1)
        return std::nullopt;
    if (width == this->width() && height == this->height())
        return *this;
    return vipsCall("Lanczos scale", [&] {
        const double horizontal = double(width) / m_image.width();
        const double vertical = double(height) / m_image.height();
        const auto options = [&] {
            return VImage::option()->set("vscale", vertical)->set("kernel", VIPS_KERNEL_LANCZOS3);
        };
        VImage result;
        if (m_image.has_alpha()) {
            const double alphaMax = maxAlpha(m_image);
            const VImage premultiplied = m_image.premultiply(VImage::option()->set("max_alpha", alphaMax));
            result = castRounded(premultiplied.resize(horizontal, options())
                                     .unpremultiply(VImage::option()->set("max_alpha", alphaMax)),
                m_image.format());
        } else {
            result = m_image.resize(horizontal, options());
        }
        // libvips rounds its output size; settle on the exact size, extending the last row or column.
        if (result.width() > width || result.height() > height)
            result =
                result.extract_area(0, 0, std::min(width, result.width()), std::min(height, result.height()));
        if (result.width() < width || result.height() < height)
            result = result.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
        return Image(result, m_access);
    });
}

std::optional<Image> Image::alphaScaled(double factor) const
{
    if (isNull() || !std::isfinite(factor))
        return std::nullopt;
    factor = std::clamp(factor, 0.0, 1.0);
    if (factor == 1.0 && m_image.has_alpha())
        return *this;
    return vipsCall("alpha scale", [&] {
        const VipsBandFormat format = m_image.format();
        VImage result;
        if (m_image.has_alpha()) {
            const VImage alpha = castRounded(m_image[m_image.bands() - 1] * factor, format);
            result = withoutAlpha(m_image).bandjoin(alpha);
        } else {
            result = castRounded(m_image.bandjoin_const({std::round(maxAlpha(m_image) * factor)}), format);
        }
        return Image(result, m_access);
    });
}

std::optional<Image> Image::rotated(double degrees) const
{
    if (isNull() || !std::isfinite(degrees))
        return std::nullopt;
    double normalized = std::fmod(degrees, 360.0);
    if (normalized < 0)
        normalized += 360.0;
    if (normalized == 0.0)
        return *this;
    return vipsCall("rotation", [&] {
        const VImage source = randomAccessImage();
        const double quarterTurns = normalized / 90.0;
        if (quarterTurns == std::floor(quarterTurns))
            return Image(rotatedByQuarterTurns(source, int(quarterTurns)));
        return Image(rotatedAboutCentre(source, normalized));
    });
}

std::optional<Image> Image::composited(const Image &overlay, int x, int y) const
{
    if (isNull() || overlay.isNull())
        return std::nullopt;
    const QRect bounds(0, 0, width(), height());
    const QRect covered = bounds.intersected(QRect(x, y, overlay.width(), overlay.height()));
    if (covered.isEmpty())
        return *this;
    return vipsCall("composite", [&] {
        VImage base = withSaneInterpretation(m_image);
        if (becomesRgbUnder(colorModelOf(base), overlay.m_image)) {
            const VipsBandFormat depth = isSixteenBit(base) ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
            base = withoutProfile(castRounded(base.colourspace(rgbInterpretationFor(base)), depth));
        }
        const VImage over = matchedOverlay(overlay.m_image, base);
        if (m_access == PixelAccess::sequential) {
            // Blending only the covered rectangle reads those rows twice, which a sequential
            // decoder refuses: blend over the whole image in one pass instead.
            return Image(blendedOver(base, over, x, y), m_access);
        }
        const VImage under = base.extract_area(covered.x(), covered.y(), covered.width(), covered.height());
        const VImage visible =
            over.extract_area(covered.x() - x, covered.y() - y, covered.width(), covered.height());
        return Image(base.insert(blendedOver(under, visible, 0, 0), covered.x(), covered.y()), m_access);
    });
}

Image Image::inColourSpaceOver(const PixelFormat &base) const
{
    if (isNull())
        return *this;
    // The conversion keeps the overlay as it is when it fails.
    if (becomesRgbUnder(base.colorModel, m_image))
        return Image(inColourSpaceOf(m_image, ColorModel::rgb, QByteArray()), m_access);
    return Image(inColourSpaceOf(m_image, base.colorModel, base.iccProfile), m_access);
}

std::optional<Image> Image::cropped(const QRect &rect) const
{
    if (isNull())
        return std::nullopt;
    const QRect area = rect.intersected(QRect(0, 0, width(), height()));
    if (area.isEmpty())
        return std::nullopt;
    if (area.size() == size())
        return *this;
    return vipsCall("crop", [&] {
        return Image(m_image.extract_area(area.x(), area.y(), area.width(), area.height()), m_access);
    });
}

} // namespace platform
