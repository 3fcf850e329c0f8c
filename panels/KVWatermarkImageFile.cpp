/*
 * Implements the image watermark helpers. choose runs its checks in order (existence, file,
 * readable header, size limit, TIFF conversion) and returns the first problem it meets, or the
 * picture; unreadable is the default problem. The size helpers round half away from zero and keep
 * each side at least 1 pixel.
 */
#include "panels/KVWatermarkImageFile.h"

#include "engine/WatermarkPicture.h"
#include "model/WatermarkGeometry.h"
#include "platform/FileTypes.h"
#include "platform/ImageSource.h"
#include "platform/TiffRepresentation.h"
#include "platform/WatermarkPictureLimit.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace watermarkImageFile {

namespace {

int nearest(double value)
{
    // Clamping to ±1e9 before the int conversion keeps huge or infinite values from overflowing
    // int.
    return int(std::clamp(watermarkGeometry::roundHalfAwayFromZero(value), -1e9, 1e9));
}

int clampedSide(int side)
{
    // A side of 0 or below becomes 1; anything above the largest value becomes that value.
    return std::clamp(side, 1, maxDimensionValue);
}

bool isAnimated(const QString &path, const QString &typeIdentifier)
{
    // Only GIF files are checked for frames; any other type counts as a single frame.
    if (typeIdentifier != QLatin1String(platform::FileTypes::gif))
        return false;
    QImageReader reader(path, "gif");
    return reader.imageCount() > 1;
}

} // namespace

Choice choose(const QString &path)
{
    Choice choice;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) {
        choice.problem = Problem::missing;
        return choice;
    }
    // A folder or any other entry that is not a regular file returns the default problem,
    // unreadable.
    if (!file.isFile())
        return choice;
    const std::optional<platform::ImageSource> source = platform::ImageSource::open(path);
    if (!source || source->info().size.isEmpty())
        return choice;
    if (!platform::WatermarkPictureLimit::allows(source->info().size)) {
        choice.problem = Problem::tooLarge;
        // The upright size is kept so the caller can report it, but no picture is set.
        choice.size = source->info().uprightSize();
        return choice;
    }
    std::optional<QByteArray> data = platform::TiffRepresentation::fromFile(path);
    if (!data)
        return choice;
    choice.picture = Chosen {path, std::move(*data), source->info().uprightSize(),
        isAnimated(path, source->info().typeIdentifier)};
    return choice;
}

std::optional<QSize> pictureSize(const KVWatermark &watermark)
{
    const watermarkPicture::Opened picture = watermarkPicture::open(watermark);
    if (!picture.source || picture.size.isEmpty())
        return std::nullopt;
    return picture.size;
}

std::optional<QSize> photoSize(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    const std::optional<platform::ImageSource> source = platform::ImageSource::open(path);
    if (!source || source->info().size.isEmpty())
        return std::nullopt;
    return source->info().uprightSize();
}

QSize fitInside(const QSize &picture, const QSize &photo)
{
    double width = picture.width();
    double height = picture.height();
    if (photo.width() < width) {
        // Example: a 400×200 picture on a 300×1000 photo becomes 300×150. A 200×400 picture on a
        // 1000×300 photo fails the next check instead and becomes 150×300.
        height = std::max(1, nearest(height * 100 / width / 100 * photo.width()));
        width = photo.width();
    }
    if (height > photo.height()) {
        width = std::max(1, nearest(width / height * photo.height()));
        height = photo.height();
    }
    return QSize(std::max(1, int(width)), std::max(1, int(height)));
}

std::pair<int, int> constrainedSides(int typed, bool alongWidth, const QSizeF &natural)
{
    typed = clampedSide(typed);
    if (natural.width() <= 0 || natural.height() <= 0)
        return {typed, typed};
    // Example: natural 400×200 with the width typed gives a ratio of 0.5, so a typed 300 gives
    // (300, 150).
    const double ratio = alongWidth ? natural.height() / natural.width() : natural.width() / natural.height();
    const int other = nearest(typed * ratio);
    // Example: natural 400×200 with the height typed gives a ratio of 2. Typing the largest value
    // M would give 2M, so the result is (nearest(M / 2), M): the other side stops at M and the
    // typed side follows the ratio back.
    if (other > maxDimensionValue)
        return {clampedSide(nearest(maxDimensionValue / ratio)), maxDimensionValue};
    return {typed, clampedSide(other)};
}

} // namespace watermarkImageFile
