#include "engine/KVImageProcessor.h"

#include "engine/KVWatermarkPictures.h"
#include "engine/ScriptWatermark.h"
#include "engine/WatermarkPicture.h"
#include "engine/WatermarkText.h"
#include "model/Localizer.h"
#include "model/WatermarkGeometry.h"
#include "platform/MaskCanvas.h"
#include "platform/StringFormat.h"

#include <QPainter>

#include <cmath>

namespace {

// Image marks with a side beyond this many pixels (absurd stored sizes) are not drawn.
constexpr double maximumMarkSide = 65536;

bool isUsableSide(const std::optional<double> &side)
{
    return side && std::isfinite(*side) && *side > 0;
}

// The size a mark takes on a photo of `photoSize`: the stored size, or the proportional one;
// none when a stored side is missing or not positive.
std::optional<QSizeF> targetSize(const KVWatermark &watermark, const QSize &photoSize)
{
    if (!isUsableSide(watermark.imageWidth()) || !isUsableSide(watermark.imageHeight()))
        return std::nullopt;
    const QSizeF stored(*watermark.imageWidth(), *watermark.imageHeight());
    return watermark.adjustsSizeProportionallyToImage() ? watermarkGeometry::proportionalImageSize(
               stored, QSizeF(photoSize), watermark.sizeProportion(), watermark.isProportionalToWidth())
                                                        : stored;
}

// The pixel size the picture is scaled to: the target size, except that a picture that keeps its
// proportions takes the target height and its own aspect ratio.
QSizeF scaledPictureSize(const KVWatermark &watermark, const QSizeF &target, const QSize &picture)
{
    QSizeF size = target;
    if (watermark.constrainsImageProportions())
        size.setWidth(picture.width() * target.height() / picture.height());
    return {
        watermarkGeometry::roundedMarkSide(size.width()), watermarkGeometry::roundedMarkSide(size.height())};
}

bool isDrawableMarkSize(const QSizeF &size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= maximumMarkSide
        && size.height() <= maximumMarkSide;
}

} // namespace

std::optional<platform::Image> KVImageProcessor::watermarkPicture(const KVWatermark &watermark)
{
    const watermarkPicture::Opened picture = watermarkPicture::open(watermark);
    if (!picture.source)
        return std::nullopt;
    return watermarkPicture::decode(*picture.source);
}

std::optional<QSize> KVImageProcessor::imageMarkSize(
    const KVWatermark &watermark, const QSize &photoSize, const QSize &pictureSize)
{
    const std::optional<QSizeF> target = targetSize(watermark, photoSize);
    if (!target || pictureSize.isEmpty())
        return std::nullopt;
    if (*target == QSizeF(pictureSize))
        return pictureSize;
    const QSizeF size = scaledPictureSize(watermark, *target, pictureSize);
    if (!isDrawableMarkSize(size))
        return std::nullopt;
    return QSize(int(size.width()), int(size.height()));
}

namespace {

// Why an image watermark's mark could not be made on a photo of `photoSize`.
QString imageMarkFailure(const KVWatermark &watermark, const QSize &photoSize, KVWatermarkPictures &pictures)
{
    if (const std::optional<watermarkPicture::Problem> problem = pictures.problem(watermark))
        return watermarkPicture::problemText(*problem, watermark, watermarkPicture::open(watermark).size);
    const std::optional<QSize> picture = pictures.pictureSize(watermark);
    const std::optional<QSizeF> target = targetSize(watermark, photoSize);
    const QSizeF size = picture && target ? scaledPictureSize(watermark, *target, *picture) : QSizeF();
    const auto side = [](double value) { return std::isfinite(value) ? qint64(value) : qint64(0); };
    return platform::formatString(
        text("photoFailure.imageMarkSize"), {side(size.width()), side(size.height())});
}

// The pixel size of an image watermark's mark on a photo of `photoSize`, before turning; none
// when it cannot be made.
std::optional<QSize> imageMarkSizeOn(
    const KVWatermark &watermark, const QSize &photoSize, KVWatermarkPictures &pictures)
{
    const std::optional<QSize> pictureSize = pictures.pictureSize(watermark);
    return pictureSize ? KVImageProcessor::imageMarkSize(watermark, photoSize, *pictureSize) : std::nullopt;
}

// Whether a mark of `markSize` pixels (before turning), placed by the watermark's relative
// position and angle, lies wholly outside a photo of `photoSize`: nothing of it would show.
bool liesOffThePhoto(const KVWatermark &watermark, const QSize &photoSize, const QSize &markSize)
{
    const double angle = watermark.rotationAngle();
    const QSize box = watermarkGeometry::rotatedPixelBoxSize(markSize, angle);
    const QPoint at = watermarkGeometry::pixelPlacement(watermark.relativePosition(), photoSize, box);
    const QPointF centre = QPointF(at) + QPointF(box.width(), box.height()) / 2.0;
    return !watermarkGeometry::markMeetsPhoto(QSizeF(photoSize), centre, QSizeF(markSize), angle);
}

// Why a mark that lies wholly outside the photo is not drawn on it, in the user's language.
QString markOffThePhotoFailure(KVWatermarkType type)
{
    switch (type) {
    case KVWatermarkType::image:
        return text("photoFailure.markOutside.image");
    case KVWatermarkType::datestamp:
        return text("photoFailure.markOutside.datestamp");
    default:
        return text("photoFailure.markOutside.text");
    }
}

// An image watermark's mark: the picture scaled to its size, faded by the opacity, turned. A mark
// larger than the photo shows only in part; it is computed only where it lies on the photo, never
// whole, however large its stored size.
std::optional<platform::Image> imageMark(const KVWatermark &watermark, const QSize &photoSize,
    KVWatermarkPictures &pictures, const std::function<bool()> &isCancelled)
{
    const std::optional<QSize> size = imageMarkSizeOn(watermark, photoSize, pictures);
    if (!size)
        return std::nullopt;
    const bool largerThanThePhoto =
        qint64(size->width()) * size->height() > qint64(photoSize.width()) * photoSize.height();
    std::optional<platform::Image> mark = pictures.picture(watermark, *size, isCancelled,
        largerThanThePhoto ? KVWatermarkPictures::Computing::whereDrawn
                           : KVWatermarkPictures::Computing::whole);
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

// A text or date-stamp mark, drawn straight onto the part of the photo its turned box covers;
// one that lies wholly outside the photo gives the photo and says so in `failure`.
platform::Image withTextMark(
    const KVWatermark &watermark, const QString &text, const platform::Image &photo, QString *failure)
{
    const QSize photoSize = photo.size();
    const std::optional<platform::TextLayout> layout = watermarkText::markLayout(watermark, text, photoSize);
    if (!layout || watermarkText::markBitmapSize(*layout).isEmpty())
        return photo;
    if (liesOffThePhoto(watermark, photoSize, watermarkText::markBitmapSize(*layout))) {
        if (failure)
            *failure = markOffThePhotoFailure(watermark.type());
        return photo;
    }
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
    const QString &photoPath, KVWatermarkPictures *pictures, QString *failure,
    const std::function<bool()> &isCancelled) const
{
    // A watermark that does not take effect (a blank text, an image without its sizes) draws
    // nothing, not even the underline of a blank text.
    if (photo.isNull() || photo.size().isEmpty() || !watermark.isCorrect())
        return photo;
    switch (watermark.type()) {
    case KVWatermarkType::image: {
        // Without a batch's pictures, the picture is read for this call alone.
        KVWatermarkPictures ownPictures;
        KVWatermarkPictures &readPictures = pictures ? *pictures : ownPictures;
        if (const std::optional<QSize> size = imageMarkSizeOn(watermark, photo.size(), readPictures);
            size && liesOffThePhoto(watermark, photo.size(), *size)) {
            if (failure)
                *failure = markOffThePhotoFailure(watermark.type());
            return photo;
        }
        const std::optional<platform::Image> mark =
            imageMark(watermark, photo.size(), readPictures, isCancelled);
        if (!mark) {
            if (failure && !isCancelled())
                *failure = imageMarkFailure(watermark, photo.size(), readPictures);
            return photo;
        }
        const QPoint at =
            watermarkGeometry::pixelPlacement(watermark.relativePosition(), photo.size(), mark->size());
        return composited(photo, *mark, at);
    }
    case KVWatermarkType::text:
        return withTextMark(watermark, watermark.text(), photo, failure);
    case KVWatermarkType::datestamp:
        return withTextMark(
            watermark, watermarkText::dateStampText(photoPath, watermark.dateStyle()), photo, failure);
    case KVWatermarkType::script:
        return renderScriptWatermark(watermark, photo);
    }
    return photo;
}
