/*
 * Collects the reasons a batch may not start, each as one localised sentence. `problems` checks
 * resize values only when resizing is on, then each watermark's size share. For image watermarks
 * it also checks whether a picture is chosen, its stored size and whether the picture opens and
 * decodes. Last it checks whether the serial numbers fit the 64-bit range.
 */
#include "engine/KVBatchStartCheck.h"

#include "engine/WatermarkPicture.h"
#include "model/Localizer.h"
#include "platform/StringFormat.h"

#include <cmath>
#include <limits>

namespace {

// The values the resize type uses, of a resize that is switched on: each must be there and at
// least 1.
QStringList resizeProblems(const KVResizeSettings &resize)
{
    QStringList problems;
    const auto check = [&problems](const std::optional<qint64> &value, const char *missingKey,
                           const char *tooSmallKey) {
        // A missing value gets its own sentence, with no arguments.
        if (!value)
            problems << platform::formatString(text(missingKey), {});
        else if (*value < 1)
            problems << platform::formatString(text(tooSmallKey), {*value});
    };
    // Free size and largest side need both sides, so both are checked.
    const bool usesWidth = resize.resizeType == KVResizeType::byWidth
        || resize.resizeType == KVResizeType::freeSize || resize.resizeType == KVResizeType::byMaxSize;
    const bool usesHeight = resize.resizeType == KVResizeType::byHeight
        || resize.resizeType == KVResizeType::freeSize || resize.resizeType == KVResizeType::byMaxSize;
    if (usesWidth)
        check(
            resize.width, "alert.batchCannotStart.resizeWidthMissing", "alert.batchCannotStart.resizeWidth");
    if (usesHeight)
        check(resize.height, "alert.batchCannotStart.resizeHeightMissing",
            "alert.batchCannotStart.resizeHeight");
    // Only the percentage type needs a percentage.
    if (resize.resizeType == KVResizeType::percentage)
        check(resize.percentage, "alert.batchCannotStart.resizePercentageMissing",
            "alert.batchCannotStart.resizePercentage");
    return problems;
}

bool isPositive(const std::optional<double> &side)
{
    // NaN and infinity fail, as do 0 and negative sides.
    return side && std::isfinite(*side) && *side > 0;
}

// A stored size that is there but cannot be drawn. A watermark without one takes its picture's
// own size in the batch, as in the preview.
std::optional<QString> imageSizeProblem(const KVWatermark &watermark)
{
    // A size with either side missing is no problem here; the batch fills it in from the picture.
    if (!watermark.imageWidth() || !watermark.imageHeight())
        return std::nullopt;
    if (isPositive(watermark.imageWidth()) && isPositive(watermark.imageHeight()))
        return std::nullopt;
    return platform::formatString(text("alert.batchCannotStart.imageWatermarkSize"),
        {watermarkPicture::name(watermark), *watermark.imageWidth(), *watermark.imageHeight()});
}

// Whether the picture is there, within the limit, and decodes to its last row.
std::optional<QString> pictureProblem(const KVWatermark &watermark)
{
    const watermarkPicture::Opened picture = watermarkPicture::open(watermark);
    if (!picture.source)
        return watermarkPicture::problemText(picture.problem, watermark, picture.size);
    // Opening can succeed while decoding fails, for example on a truncated file; that is reported
    // as damaged.
    if (!watermarkPicture::decodes(*picture.source))
        return watermarkPicture::problemText(watermarkPicture::Problem::damaged, watermark, picture.size);
    return std::nullopt;
}

// How a text mark is named in a sentence: its text on one line, cut short when long.
QString shownText(const KVWatermark &watermark)
{
    constexpr qsizetype longest = 40;
    const QString line = watermark.text().simplified();
    // A text of 50 characters becomes its first 39 plus an ellipsis, 40 in all.
    return line.size() <= longest ? line : line.left(longest - 1) + u'\u2026';
}

// A mark that takes effect but follows the photo at no share of it would draw nothing anywhere.
std::optional<QString> proportionProblem(const KVWatermark &watermark)
{
    // Marks that do not take effect, or whose size does not follow the photo at no share, are not
    // reported.
    if (!watermark.isCorrect() || !watermark.followsPhotoAtNoSize())
        return std::nullopt;
    // Shown as a percentage: a share of -0.1 reads as -10.
    const double percent = watermark.sizeProportion() * 100.0;
    switch (watermark.type()) {
    case KVWatermarkType::text:
        return platform::formatString(
            text("alert.batchCannotStart.markProportion.text"), {shownText(watermark), percent});
    case KVWatermarkType::script:
        return platform::formatString(
            text("alert.batchCannotStart.markProportion.script"), {shownText(watermark), percent});
    case KVWatermarkType::datestamp:
        return platform::formatString(text("alert.batchCannotStart.markProportion.datestamp"), {percent});
    case KVWatermarkType::image:
        return platform::formatString(text("alert.batchCannotStart.markProportion.image"),
            {watermarkPicture::name(watermark), percent});
    }
    // Reached only for a type value outside the cases above.
    return std::nullopt;
}

} // namespace

namespace KVBatchStartCheck {

QStringList problems(const KVSettings &settings, qint64 photoCount)
{
    QStringList problems;
    if (settings.resizeSettings.isResizeEnabled())
        problems << resizeProblems(settings.resizeSettings);
    for (const std::shared_ptr<KVWatermark> &watermark : settings.watermarks) {
        // Null entries in the stack are passed over.
        if (!watermark)
            continue;
        if (const std::optional<QString> problem = proportionProblem(*watermark))
            problems << *problem;
        if (watermark->type() != KVWatermarkType::image)
            continue;
        if (!watermarkPicture::isGiven(*watermark)) {
            problems << text("alert.batchCannotStart.pictureNotChosen");
            // Without a chosen picture there is no size or file to look at, so the rest of the
            // checks are skipped.
            continue;
        }
        if (const std::optional<QString> problem = imageSizeProblem(*watermark))
            problems << *problem;
        if (const std::optional<QString> problem = pictureProblem(*watermark))
            problems << *problem;
    }
    // The same test `KVBatch::start` makes, so a batch accepted here passes there.
    if (!serialNumbersFit(firstSerialNumber(settings), photoCount))
        problems << platform::formatString(text("alert.batchCannotStart.startingNumber"),
            {firstSerialNumber(settings), photoCount, std::numeric_limits<qint64>::max()});
    return problems;
}

bool serialNumbersFit(qint64 firstSerialNumber, qint64 photoCount)
{
    // With a count of 0 or 1 any start fits, and the subtraction is skipped. Otherwise, with a
    // start of max - 2, 3 photos fit and 4 do not.
    return photoCount <= 1 || firstSerialNumber <= std::numeric_limits<qint64>::max() - (photoCount - 1);
}

qint64 firstSerialNumber(const KVSettings &settings)
{
    const KVRenameSettings &rename = settings.renameSettings;
    // Renaming off, or on without a starting number, both give 0.
    return rename.isRenameEnabled() ? rename.startingNumber.value_or(0) : 0;
}

} // namespace KVBatchStartCheck
