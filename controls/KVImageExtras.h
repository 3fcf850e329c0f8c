#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QIODevice;

/// Two image operations shared by several screens: cropping a picture so that it fills a box,
/// and splitting an animation into its frames.
namespace KVImageExtras {

/// How an image of `source` size is scaled and cut to fill `target` (both in points): the
/// scaled size F x E covers the target, the overhangs g and h are cut away equally on both
/// sides, k is the scale, and `sourceRect` is the part of the source that is drawn.
struct CropGeometry
{
    qreal scaledWidth = 0; // F
    qreal scaledHeight = 0; // E
    qreal horizontalOverhang = 0; // g
    qreal verticalOverhang = 0; // h
    qreal scale = 0; // k
    QRectF sourceRect;
};

/// None (a zero geometry with an empty source rectangle) when either size has no area.
CropGeometry cropGeometry(const QSizeF &source, const QSizeF &target);

/// A new image of exactly `target` points (at `devicePixelRatio` pixels per point) holding
/// `image` scaled to fill it with high-quality filtering, the overhang cut away equally on both
/// sides. The source's size in points is its pixel size divided by its own device pixel ratio.
/// An empty source or target gives a null image. Safe on any thread.
QImage croppedToFitSize(const QImage &image, const QSizeF &target, qreal devicePixelRatio = 1.0);

/// The frames of an animation and the time one pass takes at a fixed time per frame.
struct AnimationFrames
{
    QList<QImage> frames;
    double duration = 0;
};

/// Reads every frame of an animated image (a GIF) from `device` or the file at `path`, adding
/// `frameDuration` seconds per frame read. A still image, an unreadable file or a frame that
/// cannot be decoded adds nothing: a file that is not an animation gives no frames and 0.
AnimationFrames cgImageOfFrame(QIODevice *device, double frameDuration);
AnimationFrames cgImageOfFrame(const QString &path, double frameDuration);

/// `cgImageOfFrame` of the file at `path`; when its name carries "@2x", the frames are drawn for
/// screens with two pixels per point and say so (device pixel ratio 2).
AnimationFrames animationAtPath(const QString &path, double frameDuration);

} // namespace KVImageExtras
