#include "engine/KVBatchStartCheck.h"

#include "engine/KVWatermarkPictures.h"
#include "platform/Files.h"

#include <cmath>
#include <limits>

namespace {

// The resize values the resize type uses, each with the name it goes by.
QStringList resizeProblems(const KVResizeSettings &resize)
{
    const auto tooSmall = [](const char *name, qint64 value, const char *unit) {
        return QStringLiteral("The resize %1 is %2%3; it must be at least 1%3.")
            .arg(QLatin1String(name))
            .arg(value)
            .arg(QLatin1String(unit));
    };
    QStringList problems;
    const bool usesWidth = resize.resizeType == KVResizeType::byWidth
        || resize.resizeType == KVResizeType::freeSize || resize.resizeType == KVResizeType::byMaxSize;
    const bool usesHeight = resize.resizeType == KVResizeType::byHeight
        || resize.resizeType == KVResizeType::freeSize || resize.resizeType == KVResizeType::byMaxSize;
    if (usesWidth && resize.width && *resize.width < 1)
        problems << tooSmall("width", *resize.width, " pixels");
    if (usesHeight && resize.height && *resize.height < 1)
        problems << tooSmall("height", *resize.height, " pixels");
    if (resize.resizeType == KVResizeType::percentage && resize.percentage && *resize.percentage < 1)
        problems << tooSmall("percentage", *resize.percentage, " %");
    return problems;
}

bool isPositive(const std::optional<double> &side)
{
    return side && std::isfinite(*side) && *side > 0;
}

// Where the picture of an image watermark comes from, for a message.
QString pictureName(const KVWatermark &watermark)
{
    if (const std::optional<QString> path = watermark.imagePath(); path && !path->isEmpty())
        return *path;
    return QStringLiteral("(stored in the preset)");
}

QStringList imageWatermarkProblems(const KVWatermark &watermark, KVWatermarkPictures &pictures)
{
    QStringList problems;
    if (!isPositive(watermark.imageWidth()) || !isPositive(watermark.imageHeight()))
        problems << QStringLiteral("The image watermark %1 is %2 × %3 pixels; both sides must be more than 0.")
                        .arg(pictureName(watermark))
                        .arg(watermark.imageWidth().value_or(0))
                        .arg(watermark.imageHeight().value_or(0));
    if (pictures.pictureSize(watermark))
        return problems;
    const std::optional<QString> path = watermark.imagePath();
    const bool hasStoredCopy = watermark.imageData() && !watermark.imageData()->isEmpty();
    if (!hasStoredCopy && path && !platform::Files::fileExists(*path))
        problems << QStringLiteral("The picture of an image watermark is missing: %1.").arg(*path);
    else
        problems << QStringLiteral("The picture of an image watermark cannot be read as an image: %1.")
                        .arg(pictureName(watermark));
    return problems;
}

} // namespace

namespace KVBatchStartCheck {

QStringList problems(const KVSettings &settings, qint64 photoCount)
{
    QStringList problems;
    if (settings.resizeCounts())
        problems << resizeProblems(settings.resizeSettings);
    KVWatermarkPictures pictures;
    for (const std::shared_ptr<KVWatermark> &watermark : settings.watermarks) {
        if (watermark && watermark->type() == KVWatermarkType::image && watermark->isCorrect())
            problems << imageWatermarkProblems(*watermark, pictures);
    }
    if (!serialNumbersFit(firstSerialNumber(settings), photoCount))
        problems << QStringLiteral("The starting number %1 leaves too few numbers for %2 photos; the largest "
                                   "number is %3.")
                        .arg(firstSerialNumber(settings))
                        .arg(photoCount)
                        .arg(std::numeric_limits<qint64>::max());
    return problems;
}

bool serialNumbersFit(qint64 firstSerialNumber, qint64 photoCount)
{
    return photoCount <= 1 || firstSerialNumber <= std::numeric_limits<qint64>::max() - (photoCount - 1);
}

qint64 firstSerialNumber(const KVSettings &settings)
{
    const KVRenameSettings &rename = settings.renameSettings;
    return rename.isRenameEnabled() ? rename.startingNumber.value_or(0) : 0;
}

} // namespace KVBatchStartCheck
