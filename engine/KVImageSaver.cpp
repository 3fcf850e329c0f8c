/*
 * Turns a composited photo into an output file. saveImage first turns the pixels upright for types
 * that cannot carry an orientation. It then converts them into the colour space they are written
 * in and tags them with the profile to embed, and hands pixels and metadata to the image
 * destination. Cancellation is asked before anything is done and again after the file is written.
 * Each step that cannot go on reports a short English reason through the optional error pointer.
 */
#include "engine/KVImageSaver.h"

#include "platform/ImageDestination.h"

#include <cmath>

using platform::BitmapFileType;
using platform::ColorModel;
using platform::ImageProperties;
using vips::VImage;

namespace KVImageSaver {

namespace {

// Any sample format other than 8-bit signed or unsigned char counts, so float pixels also take the
// RGB16 interpretation and the 16-bit depth.
bool isSixteenBit(const VImage &image)
{
    return image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_CHAR;
}

// Works on a copy so the profile is set on a new image rather than on one other code may still
// hold. The blob bytes are copied, so the profile source need not outlive the result.
VImage withProfile(const VImage &image, const VImage &profileSource)
{
    VImage tagged = image.copy();
    size_t length = 0;
    const void *data = profileSource.get_blob(VIPS_META_ICC_NAME, &length);
    vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, data, length);
    return tagged;
}

// The sRGB profile, as a one-pixel image that carries it.
VImage srgbProfileCarrier()
{
    VipsBlob *blob = VImage::profile_load("srgb");
    size_t length = 0;
    const void *data = vips_blob_get(blob, &length);
    VImage carrier = VImage::black(1, 1).copy();
    vips_image_set_blob_copy(carrier.get_image(), VIPS_META_ICC_NAME, data, length);
    // The loaded blob belongs to this function and is released once its bytes have been copied
    // onto the carrier.
    vips_area_unref(VIPS_AREA(blob));
    return carrier;
}

// The pixels in the colour space they are written in, tagged with the profile to embed.
VImage inOutputColourSpace(const platform::Image &image, const KVSaveContext &context)
{
    const VImage &pixels = image.vipsImage();
    const ColorModel model = platform::colorModelOf(pixels);
    const VipsInterpretation rgb =
        isSixteenBit(pixels) ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    VImage converted;
    switch (model) {
    case ColorModel::rgb:
        if (context.sourceFormat.colorModel == ColorModel::rgb
            || context.sourceFormat.colorModel == ColorModel::other)
            return pixels; // still in the source's colour space, with its profile
        // Composited from a grey, CMYK or Lab photo: sRGB now.
        converted = pixels;
        break;
    case ColorModel::grey:
        // An untouched grey photo keeps its single channel and its own profile; once a watermark
        // may have brought colour, it is widened to RGB.
        if (!context.anyWatermarkTakesEffect)
            return pixels;
        converted = pixels.colourspace(rgb);
        break;
    case ColorModel::cmyk: {
        // The photo's own profile when colour management is on (the built-in one when it has none).
        auto options = VImage::option()
                           ->set("input_profile", "cmyk")
                           ->set("embedded", context.colorManagementEnabled)
                           ->set("intent", VIPS_INTENT_RELATIVE)
                           ->set("depth", isSixteenBit(pixels) ? 16 : 8);
        // Rendered with the relative colorimetric intent into sRGB, at 16 bits for any format
        // wider than 8 bits and at 8 otherwise.
        converted = pixels.icc_transform("srgb", options);
        break;
    }
    case ColorModel::lab:
    case ColorModel::other:
        converted = pixels.colourspace(rgb);
        break;
    }
    // Every path that reaches here changed the colour space, so the source's profile no longer
    // describes the pixels and the sRGB one replaces it.
    return withProfile(converted, srgbProfileCarrier());
}

// The image and properties for a type that cannot carry an orientation: turned upright, and
// every orientation value of the metadata 1.
std::pair<platform::Image, std::optional<ImageProperties>> upright(
    const platform::Image &image, std::optional<ImageProperties> properties)
{
    // Missing metadata or a missing orientation counts as 1. Values outside 2 to 8 are not turned,
    // yet their metadata is still rewritten to 1.
    const qint64 orientation = properties ? properties->orientation.value_or(1) : 1;
    if (orientation < 2 || orientation > 8)
        return {image, uprightProperties(std::move(properties))};
    if (std::optional<platform::Image> oriented = image.oriented(int(orientation)))
        return {*oriented, uprightProperties(std::move(properties))};
    // A null image tells saveImage that the turn failed; the properties come back unchanged.
    return {platform::Image(), properties};
}

} // namespace

int jpegQualityPercent(double fraction)
{
    // NaN or infinity gives 80, the default of KVSaveContext. Otherwise the value is rounded and
    // clamped, so 0.004 gives 1 and 1.5 gives 100.
    if (!std::isfinite(fraction))
        return 80;
    return int(std::clamp(std::lround(fraction * 100.0), 1L, 100L));
}

bool keepsStoredOrientation(BitmapFileType type)
{
    return type == BitmapFileType::JPEG || type == BitmapFileType::TIFF;
}

std::optional<ImageProperties> uprightProperties(std::optional<ImageProperties> properties)
{
    if (!properties)
        return properties;
    // Only an orientation that is present is set, so properties without one do not gain one. The
    // TIFF dictionary's entry is set as well, so no copy of the old value survives.
    if (properties->orientation)
        properties->orientation = 1;
    if (properties->hasDictionary(ImageProperties::tiffDictionary))
        properties->setInteger(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, 1);
    return properties;
}

bool saveImage(const platform::Image &image, const std::optional<ImageProperties> &properties,
    const QString &outputPath, BitmapFileType type, const KVSaveContext &context, QString *error,
    QString *writtenPath)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Checked first so a cancelled batch does no turning, conversion or write.
    if (context.isCancelled && context.isCancelled())
        return fail(QStringLiteral("cancelled"));
    if (image.isNull())
        return fail(QStringLiteral("no image"));

    platform::Image written = image;
    std::optional<ImageProperties> writtenProperties = properties;
    // JPEG and TIFF go out with the pixels and properties exactly as given.
    if (!keepsStoredOrientation(type)) {
        std::tie(written, writtenProperties) = upright(image, properties);
        if (written.isNull())
            return fail(QStringLiteral("the image cannot be turned upright"));
    }
    VImage pixels;
    try {
        pixels = inOutputColourSpace(written, context);
    } catch (const vips::VError &) {
        // Not the library's text: it is shared by every thread and may be another photo's.
        vips_error_clear();
        return fail(QStringLiteral("the photo's colours cannot be converted for the output"));
    }
    platform::DestinationOptions options;
    options.jpegQuality = jpegQualityPercent(context.jpegQuality);
    options.isCancelled = context.isCancelled;
    // Lets the destination fall back to another name when the reserved one has been taken.
    options.nextFreePath = context.nextFreeOutputPath;
    QString message;
    if (!platform::ImageDestination::write(
            pixels, type, writtenProperties, outputPath, options, &message, writtenPath))
        return fail(message);
    // Asked again after the write, so a cancel that arrived while writing still makes the save
    // report failure.
    if (context.isCancelled && context.isCancelled())
        return fail(QStringLiteral("cancelled"));
    return true;
}

} // namespace KVImageSaver
