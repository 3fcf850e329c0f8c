#include "engine/KVImageProcessor.h"

#include "engine/KVWatermarkPictures.h"
#include "engine/ScriptWatermark.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"
#include "platform/ImageSource.h"
#include "platform/MaskCanvas.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

// Sides of image marks beyond this many pixels (absurd stored sizes) leave the photo unchanged.
constexpr double maximumMarkSide = 65536;

bool isUsableSide(const std::optional<double> &side)
{
    return side && std::isfinite(*side) && *side > 0;
}

// The pixel size the picture is scaled to: the target size, except that a picture that keeps its
// proportions takes the target height and its own aspect ratio.
std::optional<QSize> scaledPictureSize(
    const KVWatermark &watermark, const QSizeF &target, const QSize &picture)
{
    QSizeF size = target;
    if (watermark.constrainsImageProportions())
        size.setWidth(picture.width() * target.height() / picture.height());
    const double width = watermarkGeometry::roundHalfAwayFromZero(size.width());
    const double height = watermarkGeometry::roundHalfAwayFromZero(size.height());
    if (!(width >= 1 && height >= 1 && width <= maximumMarkSide && height <= maximumMarkSide))
        return std::nullopt;
    return QSize(int(width), int(height));
}

} // namespace

std::optional<platform::Image> KVImageProcessor::watermarkPicture(const KVWatermark &watermark)
{
    std::optional<platform::ImageSource> source;
    if (const std::optional<QByteArray> data = watermark.imageData(); data && !data->isEmpty())
        source = platform::ImageSource::openData(*data);
    if (!source && watermark.imagePath() && QFileInfo(*watermark.imagePath()).isFile())
        source = platform::ImageSource::open(*watermark.imagePath());
    if (!source)
        return std::nullopt;
    const std::optional<platform::Image> stored = source->image();
    if (!stored)
        return std::nullopt;
    return stored->oriented(source->info().orientation);
}

std::optional<QSize> KVImageProcessor::imageMarkSize(
    const KVWatermark &watermark, const QSize &photoSize, const QSize &pictureSize)
{
    if (!isUsableSide(watermark.imageWidth()) || !isUsableSide(watermark.imageHeight())
        || pictureSize.isEmpty())
        return std::nullopt;
    const QSizeF stored(*watermark.imageWidth(), *watermark.imageHeight());
    const QSizeF target = watermark.adjustsSizeProportionallyToImage()
        ? watermarkGeometry::proportionalImageSize(
            stored, QSizeF(photoSize), watermark.sizeProportion(), watermark.isProportionalToWidth())
        : stored;
    if (target == QSizeF(pictureSize))
        return pictureSize;
    return scaledPictureSize(watermark, target, pictureSize);
}

namespace {

// An image watermark's mark: the picture scaled to its size, faded by the opacity, turned.
std::optional<platform::Image> imageMark(
    const KVWatermark &watermark, const QSize &photoSize, KVWatermarkPictures *pictures)
{
    std::optional<platform::Image> mark;
    if (pictures) {
        const std::optional<QSize> pictureSize = pictures->pictureSize(watermark);
        const std::optional<QSize> size = pictureSize && !pictureSize->isEmpty()
            ? KVImageProcessor::imageMarkSize(watermark, photoSize, *pictureSize)
            : std::nullopt;
        if (!size)
            return std::nullopt;
        mark = pictures->picture(watermark, *size);
    } else {
        const std::optional<platform::Image> picture = KVImageProcessor::watermarkPicture(watermark);
        if (!picture || picture->size().isEmpty())
            return std::nullopt;
        const std::optional<QSize> size =
            KVImageProcessor::imageMarkSize(watermark, photoSize, picture->size());
        if (!size)
            return std::nullopt;
        mark = picture;
        if (*size != picture->size())
            mark = picture->scaled(size->width(), size->height());
    }
    if (mark)
        mark = mark->alphaScaled(watermarkText::opacity(watermark));
    if (mark)
        mark = mark->rotated(watermarkGeometry::normalizedAngle(watermark.rotationAngle()));
    return mark;
}

platform::Image composited(const platform::Image &photo, const platform::Image &mark, const QPoint &at)
{
    return photo.composited(mark, at.x(), at.y()).value_or(photo);
}

// A text or date-stamp mark, drawn straight onto the part of the photo its turned box covers.
platform::Image withTextMark(const KVWatermark &watermark, const QString &text, const platform::Image &photo)
{
    const QSize photoSize = photo.size();
    const std::optional<platform::TextLayout> layout = watermarkText::markLayout(watermark, text, photoSize);
    if (!layout || watermarkText::markBitmapSize(*layout).isEmpty())
        return photo;
    const double angle = watermark.rotationAngle();
    const QSize box = watermarkText::markBox(*layout, angle);
    const QPoint at = watermarkGeometry::pixelPlacement(watermark.relativePosition(), photoSize, box);
    const QRect visible = QRect(at, box).intersected(QRect(QPoint(0, 0), photoSize));
    if (visible.isEmpty())
        return photo;

    platform::MaskCanvas mask(visible.size());
    if (mask.isNull())
        return photo;
    {
        QPainter painter(&mask.image());
        painter.translate(-visible.topLeft());
        watermarkText::paintMark(painter, *layout, at, angle, Qt::black);
    }
    const std::optional<platform::Image> overlay =
        mask.takeOverlay(watermark.fontColor(), watermarkText::opacity(watermark));
    return overlay ? composited(photo, *overlay, visible.topLeft()) : photo;
}

} // namespace

const KVImageProcessor &KVImageProcessor::shared()
{
    static const KVImageProcessor processor;
    return processor;
}

platform::Image KVImageProcessor::applyWatermark(const KVWatermark &watermark, const platform::Image &photo,
    const QString &photoPath, KVWatermarkPictures *pictures) const
{
    // A watermark that does not take effect (a blank text, an image without its sizes) draws
    // nothing, not even the underline of a blank text.
    if (photo.isNull() || photo.size().isEmpty() || !watermark.isCorrect())
        return photo;
    switch (watermark.type()) {
    case KVWatermarkType::image: {
        const std::optional<platform::Image> mark = imageMark(watermark, photo.size(), pictures);
        if (!mark)
            return photo;
        const QPoint at =
            watermarkGeometry::pixelPlacement(watermark.relativePosition(), photo.size(), mark->size());
        return composited(photo, *mark, at);
    }
    case KVWatermarkType::text:
        return withTextMark(watermark, watermark.text(), photo);
    case KVWatermarkType::datestamp:
        return withTextMark(watermark, watermarkText::dateStampText(photoPath, watermark.dateStyle()), photo);
    case KVWatermarkType::script:
        return renderScriptWatermark(watermark, photo);
    }
    return photo;
}
