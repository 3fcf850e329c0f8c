/*
 * Computes aspect-fill crops and reads animation frames. cropGeometry does the arithmetic in
 * points; croppedToFitSize converts its source rectangle to source pixels and draws that part into
 * a new image of the target's pixel size. The frame reader works on a device, the path overload
 * opens the file for it, and animationAtPath marks frames read from "@2x" files as double density.
 */
#include "controls/KVImageExtras.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace KVImageExtras {

CropGeometry cropGeometry(const QSizeF &source, const QSizeF &target)
{
    CropGeometry geometry;
    const qreal sw = source.width(), sh = source.height();
    const qreal W = target.width(), H = target.height();
    // All four lengths must be positive. A NaN fails these comparisons too, so it also gives the
    // zero geometry.
    if (!(sw > 0 && sh > 0 && W > 0 && H > 0))
        return geometry;
    const qreal aspect = sw / sh;
    // When the target is relatively wider than the source, widths are matched and the height
    // overhangs. Example: a 400x300 source and a 200x100 target scale to 200x150, with a vertical
    // overhang of 25, a scale of 0.5 and a source rectangle of (0, 50, 400, 200).
    if (W / H >= aspect) {
        geometry.scaledWidth = W;
        geometry.scaledHeight = std::round(W * sh / sw);
    } else {
        geometry.scaledHeight = H;
        geometry.scaledWidth = std::round(aspect * H);
    }
    geometry.horizontalOverhang = std::round((geometry.scaledWidth - W) * 0.5);
    geometry.verticalOverhang = std::round((geometry.scaledHeight - H) * 0.5);
    geometry.scale = geometry.scaledHeight / sh;
    const qreal k = geometry.scale;
    if (k > 0)
        geometry.sourceRect =
            QRectF(geometry.horizontalOverhang / k, geometry.verticalOverhang / k, W / k, H / k);
    return geometry;
}

QImage croppedToFitSize(const QImage &image, const QSizeF &target, qreal devicePixelRatio)
{
    if (image.isNull() || devicePixelRatio <= 0)
        return {};
    // A device pixel ratio of zero or below is treated as 1.
    const qreal sourceRatio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QSizeF sourcePoints(image.width() / sourceRatio, image.height() / sourceRatio);
    const CropGeometry geometry = cropGeometry(sourcePoints, target);
    if (geometry.sourceRect.isEmpty())
        return {};
    // Example: a 100x50-point target at ratio 2 becomes 200x100 pixels.
    const QSize pixels(qRound(target.width() * devicePixelRatio), qRound(target.height() * devicePixelRatio));
    if (pixels.isEmpty())
        return {};
    // The source rectangle in the source's own pixels.
    // A picture that already has the size asked for is used as it is.
    if (image.size() == pixels && qFuzzyCompare(sourceRatio, devicePixelRatio))
        return image;
    // The geometry is in points, so each edge is multiplied by the source's ratio: at ratio 2, (0,
    // 50, 400, 200) becomes (0, 100, 800, 400) pixels.
    const QRectF sourcePixels(geometry.sourceRect.x() * sourceRatio, geometry.sourceRect.y() * sourceRatio,
        geometry.sourceRect.width() * sourceRatio, geometry.sourceRect.height() * sourceRatio);
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage result(pixels, format);
    result.fill(Qt::transparent);
    {
        // The painter is scoped so it finishes before the ratio is set and the image is returned.
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image, sourcePixels);
    }
    // The ratio is set only after drawing, so the drawing was done in plain pixels and the result
    // reports the target's size in points.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

AnimationFrames cgImageOfFrame(QIODevice *device, double frameDuration)
{
    AnimationFrames result;
    if (!device)
        return result;
    QImageReader reader(device);
    if (!reader.supportsAnimation() || reader.imageCount() <= 0)
        return result;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        QImage frame = reader.read();
        // A frame that fails to decode is skipped without stopping the loop, so the duration
        // counts only the frames kept.
        if (frame.isNull())
            continue;
        result.frames.append(frame);
    }
    // One product, not a running sum: 50 frames of 0.03 s make exactly 1.5 s.
    result.duration = frameDuration * double(result.frames.size());
    return result;
}

AnimationFrames cgImageOfFrame(const QString &path, double frameDuration)
{
    QFile file(path);
    // A file that cannot be opened gives no frames and a duration of 0.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return cgImageOfFrame(&file, frameDuration);
}

AnimationFrames animationAtPath(const QString &path, double frameDuration)
{
    AnimationFrames animation = cgImageOfFrame(path, frameDuration);
    // The marker counts anywhere in the path, folder names included.
    if (path.contains(QStringLiteral("@2x"))) {
        for (QImage &frame : animation.frames)
            frame.setDevicePixelRatio(2.0);
    }
    return animation;
}

} // namespace KVImageExtras
