/*
 * Finds, checks and decodes the picture of an image watermark. `open` prefers the stored copy and
 * falls back to the path. It classifies a failure as missing, unreadable or too large, and
 * otherwise returns a source read from the header only. `decode` reads that source's pixels at a
 * requested upright size, and `decodes` tests readability with a one-by-one decode. `name` and
 * `problemText` turn a problem into a localized message that names the picture by its path or as
 * stored in the preset.
 */
#include "engine/WatermarkPicture.h"

#include "model/Localizer.h"
#include "platform/Files.h"
#include "platform/StringFormat.h"
#include "platform/WatermarkPictureLimit.h"

namespace watermarkPicture {

namespace {

bool hasStoredCopy(const KVWatermark &watermark)
{
    const std::optional<QByteArray> data = watermark.imageData();
    // A present but empty stored copy counts as none, so the path is tried instead.
    return data && !data->isEmpty();
}

bool hasPath(const KVWatermark &watermark)
{
    const std::optional<QString> path = watermark.imagePath();
    return path && !path->isEmpty();
}

} // namespace

QString name(const KVWatermark &watermark)
{
    // The path names the picture whenever one is set, even when the picture is actually read from
    // its stored copy.
    return hasPath(watermark) ? *watermark.imagePath() : text("alert.batchCannotStart.pictureStoredInPreset");
}

QString problemText(Problem problem, const KVWatermark &watermark, const QSize &size)
{
    const QString name = watermarkPicture::name(watermark);
    // `unreadable` has no return of its own: it breaks to the message after the switch, which also
    // answers any value outside the enumeration.
    switch (problem) {
    case Problem::missing:
        return platform::formatString(text("alert.batchCannotStart.pictureMissing"), {name});
    case Problem::unreadable:
        break;
    case Problem::tooLarge:
        // Only this message takes the size, as two further arguments after the name.
        return platform::formatString(
            text("alert.batchCannotStart.pictureTooLarge"), {name, size.width(), size.height()});
    case Problem::damaged:
        return platform::formatString(text("alert.batchCannotStart.pictureDamaged"), {name});
    }
    return platform::formatString(text("alert.batchCannotStart.pictureUnreadable"), {name});
}

bool isGiven(const KVWatermark &watermark)
{
    return hasStoredCopy(watermark) || hasPath(watermark);
}

Opened open(const KVWatermark &watermark)
{
    Opened opened;
    std::optional<platform::ImageSource> source;
    if (hasStoredCopy(watermark))
        source = platform::ImageSource::openData(*watermark.imageData());
    const bool fileExists = hasPath(watermark) && platform::Files::fileExists(*watermark.imagePath());
    // The path is tried only when there is no stored copy or it fails to open, and only for an
    // existing regular file.
    if (!source && fileExists && platform::Files::isRegularFile(*watermark.imagePath()))
        source = platform::ImageSource::open(*watermark.imagePath());
    if (!source) {
        // A failing stored copy, or a file that exists but does not open or is not a regular file,
        // is unreadable; the picture is missing only when neither exists.
        opened.problem = hasStoredCopy(watermark) || fileExists ? Problem::unreadable : Problem::missing;
        return opened;
    }
    // Set before the limit check, so that a picture that is too large still reports its size for
    // the message.
    opened.size = source->info().uprightSize();
    // The limit is checked against the header's stored size, not the upright one.
    if (!platform::WatermarkPictureLimit::allows(source->info().size)) {
        opened.problem = Problem::tooLarge;
        return opened;
    }
    // The source is set only here; every failure path returns with it empty.
    opened.source = std::move(source);
    return opened;
}

std::optional<platform::Image> decode(
    const platform::ImageSource &source, const QSize &size, const std::function<bool()> &isCancelled)
{
    const platform::ImageInfo &info = source.info();
    const QSize upright = size.isEmpty() ? info.uprightSize() : size;
    // Orientation values 5 to 8 are the quarter turns, which swap width and height.
    const bool turnsSides = info.orientation >= 5 && info.orientation <= 8;
    // Scaled in the stored layout, then turned: only the result is turned, in memory.
    const QSize stored = turnsSides ? upright.transposed() : upright;
    platform::LoadOptions options;
    options.access = platform::PixelAccess::sequential;
    // The minimum size lets the source reduce while decoding but not below the target; any result
    // of another size is then scaled to exactly the target.
    options.minimumSize = stored;
    std::optional<platform::Image> image = source.image(options);
    if (image && image->size() != stored)
        image = image->scaled(stored.width(), stored.height());
    if (image)
        image = image->copiedToMemory(isCancelled);
    if (!image)
        return std::nullopt;
    // The orientation is applied last, to the already scaled pixels.
    return image->oriented(info.orientation);
}

bool decodes(const platform::ImageSource &source)
{
    // A 1 × 1 target keeps almost nothing in memory.
    return decode(source, QSize(1, 1)).has_value();
}

} // namespace watermarkPicture
