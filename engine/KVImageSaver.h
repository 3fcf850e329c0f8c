#pragma once

#include "platform/BitmapFileType.h"
#include "platform/Image.h"
#include "platform/ImageProperties.h"

#include <QString>

#include <functional>
#include <optional>

/// What a save needs to know besides the image: the source's pixel format, the batch's settings
/// and the operation's quality and cancellation.
struct KVSaveContext
{
    /// The pixel format of the source as decoded (`ImageSource::info().format`).
    platform::PixelFormat sourceFormat;
    /// True when at least one watermark of the batch takes effect: a grey (or Lab) photo is then
    /// written in colour.
    bool anyWatermarkTakesEffect = false;
    /// The "cmEnabled" user default: CMYK is converted with the photo's own profile when on, with
    /// the built-in one when off.
    bool colorManagementEnabled = true;
    /// The operation's JPEG quality, a fraction 0 to 1.
    double jpegQuality = 0.8;
    /// The operation's cancelled state.
    std::function<bool()> isCancelled;
    /// The next free output name, asked when another program has taken the reserved one before the
    /// output could be placed there; the batch's files never replace anything. Unset: the output
    /// replaces a file at the target.
    std::function<std::optional<QString>()> nextFreeOutputPath;
};

/// Renders and writes one output image: chooses the colour space and profile, keeps alpha where
/// the type can hold it, writes outputs that cannot carry an orientation upright, and saves through
/// the image destination (a temporary file renamed over the target, so a failed or cancelled save
/// leaves nothing).
namespace KVImageSaver {

/// The integer JPEG quality for a quality fraction: rounded to nearest (0.57 gives 57), 1 to 100.
int jpegQualityPercent(double fraction);

/// True for the types whose metadata carries an orientation value (JPEG and TIFF): the pixels are
/// written in the source's stored layout with the source's value. Other types are written upright
/// with orientation 1.
bool keepsStoredOrientation(platform::BitmapFileType type);

/// `properties` for pixels that are already upright: every orientation value they hold is 1.
std::optional<platform::ImageProperties> uprightProperties(
    std::optional<platform::ImageProperties> properties);

/// Writes `image`, laid out as `properties`' orientation describes (the source's stored layout),
/// with `properties` (none: no metadata) to `outputPath` as `type`. True when the file is in place
/// and the save was not cancelled; `writtenPath` then receives where it was placed.
///
/// Colour: RGB stays in its colour space with its profile; grey stays grey with its profile unless
/// a watermark takes effect; CMYK, Lab and other models become sRGB. Whenever the pixels end up in
/// another colour space than the source's, the output carries the sRGB profile.
bool saveImage(const platform::Image &image, const std::optional<platform::ImageProperties> &properties,
    const QString &outputPath, platform::BitmapFileType type, const KVSaveContext &context,
    QString *error = nullptr, QString *writtenPath = nullptr);

} // namespace KVImageSaver
