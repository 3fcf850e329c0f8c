/*
 * Shows an image watermark on the preview canvas and lets the user resize it by its corners. The
 * picture is decoded at most `maximumDisplaySide` pixels a side and converted into the photo's
 * colour space, or replaced by a fallback card when it cannot be read; `update` converts again
 * when the photo's colour space changes. `reposition` derives the bounds from the batch's own size
 * and placement rules. A resize drag sets the bounds directly and writes the pixel size into the
 * watermark, and `finishResizing` records the position and snaps to the batch's result. Watermark
 * changes arrive through `settingsChanged`, which leaves the bounds alone while a drag runs.
 */
#include "editor/KVImage.h"

#include "controls/KVImages.h"
#include "editor/GraphicPath.h"
#include "editor/RotatedHandles.h"
#include "engine/KVImageProcessor.h"
#include "engine/WatermarkPicture.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"

#include <QPainter>

#include <cmath>

namespace {

// Half away from zero, as `watermarkGeometry` rounds: 2.5 gives 3 and -2.5 gives -3.
double roundHalf(double value)
{
    return watermarkGeometry::roundHalfAwayFromZero(value);
}

// Shown when the watermark's picture cannot be read: a framed, hatched card.
QImage standInPicture()
{
    // The named picture is used when it loads; the card below is drawn only without it.
    QImage picture = KVImages::named(QStringLiteral("wmImagePreview")).toImage();
    if (!picture.isNull())
        return picture;
    picture = QImage(240, 160, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(255, 255, 255, 90));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 4));
    painter.drawRect(QRectF(2, 2, 236, 156));
    painter.drawEllipse(QPointF(70, 60), 18, 18);
    painter.drawPolyline(QPolygonF(
        {QPointF(20, 140), QPointF(100, 70), QPointF(150, 115), QPointF(180, 90), QPointF(220, 140)}));
    return picture;
}

} // namespace

KVImage::KVImage(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate,
    double defaultX, double defaultY)
{
    // The delegate is set before the picture loads, because `takePhotoColourSpace` asks it for the
    // photo's pixel format; without it the picture would be converted for the default format.
    setDelegate(delegate);
    observe(watermark);
    // Without a watermark the graphic keeps empty bounds and no picture.
    if (!watermark)
        return;
    loadContents();
    takeInitialPlacement(defaultX, defaultY);
    m_opacity = watermarkText::opacity(*watermark);
    // A stored side counts only when finite and above zero; otherwise the picture's full size is
    // used, e.g. no stored width for a 1200 by 800 picture gives 1200.
    const auto side = [](const std::optional<double> &value, int fallback) {
        return value && std::isfinite(*value) && *value > 0 ? roundHalf(*value) : double(fallback);
    };
    m_imageWidth = side(watermark->imageWidth(), m_imageActualSize.width());
    m_imageHeight = side(watermark->imageHeight(), m_imageActualSize.height());
    // Placed last, once picture size, pixel sizes, angle and position are all known.
    reposition();
}

void KVImage::loadContents()
{
    // Decoded only as large as the canvas shows it: a picture of many megapixels costs its decode,
    // not its memory. A picture that cannot be read, or is too large, shows the stand-in.
    m_picture = platform::Image();
    // With `m_contentsColourSpace` emptied, `takePhotoColourSpace` always converts the new picture
    // instead of keeping the previous one's conversion.
    m_contents = QImage();
    m_contentsColourSpace.reset();
    const watermarkPicture::Opened opened =
        underlyingWatermark() ? watermarkPicture::open(*underlyingWatermark()) : watermarkPicture::Opened {};
    if (opened.source && !opened.size.isEmpty()) {
        QSize shown = opened.size;
        // A 6000 by 4000 picture is decoded at 2048 by 1365; `expandedTo` keeps a very thin
        // picture's short side from reaching zero.
        if (shown.width() > maximumDisplaySide || shown.height() > maximumDisplaySide)
            shown = shown.scaled(QSize(maximumDisplaySide, maximumDisplaySide), Qt::KeepAspectRatio)
                        .expandedTo(QSize(1, 1));
        if (const std::optional<platform::Image> picture = watermarkPicture::decode(*opened.source, shown)) {
            m_picture = *picture;
            takePhotoColourSpace();
            // The full size, not the decoded one, is kept, since `markPixelSize` and the
            // proportional resize work from the picture's real pixels.
            if (!m_contents.isNull())
                m_imageActualSize = opened.size;
        }
    }
    // Reached after a failed open, an empty size, a failed decode or a failed conversion;
    // `m_picture` is emptied so `takePhotoColourSpace` never converts the fallback card.
    if (m_contents.isNull()) {
        m_picture = platform::Image();
        m_contents = standInPicture();
        m_imageActualSize = m_contents.size();
    }
}

void KVImage::takePhotoColourSpace()
{
    // Without a delegate the default pixel format is used, which the delegate's contract treats as
    // sRGB.
    const platform::PixelFormat photo =
        delegate() ? delegate()->backgroundPixelFormat() : platform::PixelFormat {};
    const std::pair colourSpace(photo.colorModel, photo.iccProfile);
    // Converts only when the photo's colour model or profile differs from the one `m_contents` was
    // made for.
    if (m_picture.isNull() || m_contentsColourSpace == colourSpace)
        return;
    m_contentsColourSpace = colourSpace;
    m_contents = m_picture.inColourSpaceOver(photo).toQImage();
}

void KVImage::update()
{
    takePhotoColourSpace();
}

QSize KVImage::markPixelSize(const QSize &photo) const
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // A copy takes the graphic's own sizes, so the shared watermark is untouched; callers must
    // have checked the watermark exists, as `reposition` does.
    KVWatermark sized = *watermark;
    sized.setPostsPropertyChangedNotifications(false);
    sized.setImageWidth(m_imageWidth);
    sized.setImageHeight(m_imageHeight);
    return KVImageProcessor::imageMarkSize(sized, photo, m_imageActualSize).value_or(QSize(1, 1));
}

std::optional<QPolygonF> KVImage::bezierPathForDrawing() const
{
    // Unturned, the bounds themselves; turned, a rectangle of the unturned size turned about the
    // rotation origin.
    if (!isRotated())
        return graphicPath::rectangle(bounds());
    return graphicPath::turnedRectangle(unrotatedBounds().size(), rotationAngleInDegrees(), rotationOrigin());
}

void KVImage::drawContentsInView(QPainter &painter, bool)
{
    const QRectF r = bounds();
    if (!m_contents.isNull() && r.width() > 0 && r.height() > 0) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(painter.opacity() * m_opacity);
        // Drawn centred on the rotation origin, which `setBounds` puts at the bounds' centre, so
        // the picture turns about its middle as the outline does.
        painter.translate(rotationOrigin());
        painter.rotate(watermarkGeometry::normalizedAngle(rotationAngleInDegrees()));
        painter.drawImage(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()), m_contents);
        painter.restore();
    }
}

void KVImage::reposition()
{
    KVGraphicPrimitiveDelegate *canvas = delegate();
    if (!canvas || !underlyingWatermark())
        return;
    const double s = canvas->backgroundScaleFactor();
    const QRectF frame = canvas->backgroundRect();
    const QSizeF photoSize = canvas->backgroundImageSize();
    const QSize photo(int(roundHalf(photoSize.width())), int(roundHalf(photoSize.height())));
    const QSize mark = markPixelSize(photo);
    const double angle = watermarkGeometry::normalizedAngle(rotationAngleInDegrees());
    // The batch places the turned box, so the relative position is applied to it, not to the
    // upright mark.
    const QSize box = watermarkGeometry::rotatedPixelBoxSize(mark, angle);
    const QPoint at = watermarkGeometry::pixelPlacement(relativePosition(), photo, box);
    // Example: s = 2, frame at (10, 20), a 200 by 100 pixel box placed at (100, 50): its centre
    // (200, 100) lands at (110, 70); at angle 0 the bounds become (60, 45, 100, 50).
    const QPointF centre = frame.topLeft() + (QPointF(at) + QPointF(box.width(), box.height()) / 2) / s;
    const QSizeF size = QSizeF(mark) / s;
    setBounds(shownOverThePhoto(QRectF(centre - QPointF(size.width(), size.height()) / 2, size)));
}

void KVImage::startResizing(KVGraphicHandle handle, const QPointF &point)
{
    m_inLiveResize = true;
    m_tooltipOrigin = point;
    m_resizeHandle = handle;
    m_resizeOrigin = rotationOrigin();
    // Each drag step measures from these, not from the last step, so rounding does not build up
    // and a refused step loses nothing.
    m_boundsBeforeResize = bounds();
    m_resizeStartLocation = point;
    // The drag writes an explicit pixel size, so proportional sizing is turned off first.
    stopProportionalSizing();
}

void KVImage::resizeWithHandle(KVGraphicHandle handle, const QPointF &point, bool keepAspect)
{
    KVGraphicPrimitiveDelegate *canvas = delegate();
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    if (!canvas || !watermark || !isCorner(handle))
        return;
    m_tooltipOrigin = point;
    const double theta = rotationAngleInDegrees();
    const QRectF before = m_boundsBeforeResize;
    const double w0 = before.width();
    const double h0 = before.height();
    const double s = canvas->backgroundScaleFactor();
    // Without area there is no ratio h0 / w0 to keep, so the drag does nothing.
    if (!(w0 > 0 && h0 > 0))
        return;
    const bool proportional = watermark->constrainsImageProportions() || keepAspect;
    const QPointF drag = point - m_resizeStartLocation;
    // The drag is turned back into the graphic's unturned frame: at 90 degrees a drag of (0, 10)
    // gives dx = 10, dy = 0.
    const double t = theta * M_PI / 180;
    const double dx = roundHalf(drag.x() * std::cos(t) + drag.y() * std::sin(t));
    const double dy = roundHalf(drag.y() * std::cos(t) - drag.x() * std::sin(t));

    std::optional<QSizeF> pixels;
    // With constrained proportions the height follows the picture's own ratio in whole photo
    // pixels, kept in `pixels` so the watermark gets exactly those; Shift alone keeps the bounds'
    // ratio, rounding up. Example: s = 2, width 150, a 400 by 300 picture: 300 by 225 pixels,
    // height 113 points.
    const auto heightFor = [&](double width) {
        if (watermark->constrainsImageProportions() && m_imageActualSize.width() > 0) {
            const double pw = roundHalf(s * width);
            const double ph = roundHalf(pw * m_imageActualSize.height() / m_imageActualSize.width());
            pixels = QSizeF(pw, ph);
            return roundHalf(ph / s);
        }
        return std::ceil(h0 / w0 * width);
    };
    const bool right = handle == KVGraphicHandle::upperRight || handle == KVGraphicHandle::lowerRight;
    const bool upper = handle == KVGraphicHandle::upperRight || handle == KVGraphicHandle::upperLeft;
    double x = before.x();
    double y = before.y();
    // Right handles grow the width by dx; left handles shrink it and move the left edge by dx, so
    // the right edge stays.
    const double width = right ? w0 + dx : w0 - dx;
    if (!right)
        x += dx;
    double height = 0;
    double edge = 0;
    if (proportional) {
        height = heightFor(width);
        // Upper handles move the top edge so the bottom stays; `edge` is how far the moved
        // horizontal edge travels, the quantity dy gives in the free case.
        if (upper)
            y += h0 - height;
        edge = upper ? h0 - height : height - h0;
    } else {
        height = upper ? h0 - dy : h0 + dy;
        if (upper)
            y += dy;
        edge = dy;
    }
    const QPointF offset = rotatedHandles::rotatedResizeOffset(w0, h0, dx, edge, theta);
    // A step leaving a side under `minimumSide` or a non-finite offset is ignored, so the bounds
    // stay at the last accepted step.
    if (!(width >= minimumSide && height >= minimumSide) || !std::isfinite(offset.x())
        || !std::isfinite(offset.y()))
        return;
    setBounds(keptOverThePhoto(QRectF(x - std::ceil(offset.x()), y + std::ceil(offset.y()), width, height)));
    // Photo pixels: the exact pair from `heightFor` when proportions are constrained, otherwise
    // the point sizes times s, rounded.
    m_imageWidth = pixels ? pixels->width() : roundHalf(width * s);
    m_imageHeight = pixels ? pixels->height() : roundHalf(height * s);
    // Size changes reaching `settingsChanged` now leave the bounds alone, because `m_inLiveResize`
    // is set.
    watermark->setImageWidth(m_imageWidth);
    watermark->setImageHeight(m_imageHeight);
}

void KVImage::finishResizing()
{
    // The position is recorded from the dragged place before `reposition`, which places from the
    // relative position; the other order would put the graphic back at its pre-drag place.
    recalculateRelativePosition();
    m_inLiveResize = false;
    m_tooltipOrigin = QPointF();
    // Snap to the place and size the batch will give the mark.
    reposition();
}

std::optional<QString> KVImage::resizeToolTip() const
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // No label until both sides are stored; they show truncated to whole pixels, e.g. "300 × 225".
    if (!watermark || !watermark->imageWidth() || !watermark->imageHeight())
        return std::nullopt;
    return QStringLiteral("%1 \u00D7 %2")
        .arg(qint64(*watermark->imageWidth()))
        .arg(qint64(*watermark->imageHeight()));
}

void KVImage::settingsChanged(KVWatermarkChangeType change)
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    const auto post = [this] { postGraphicNotification(KVNotification::graphicDidChange); };
    switch (change) {
    case KVWatermarkChangeType::opacityChanged:
        m_opacity = watermarkText::opacity(*watermark);
        post();
        break;
    case KVWatermarkChangeType::imagePathChanged:
        loadContents();
        // Stored sizes are taken only when both exist; otherwise the previous sizes stay, even for
        // a picture of another shape.
        if (watermark->imageWidth() && watermark->imageHeight()) {
            m_imageWidth = roundHalf(*watermark->imageWidth());
            m_imageHeight = roundHalf(*watermark->imageHeight());
        }
        reposition();
        post();
        break;
    case KVWatermarkChangeType::imageWidthChanged:
    case KVWatermarkChangeType::imageHeightChanged: {
        const std::optional<double> side = change == KVWatermarkChangeType::imageWidthChanged
            ? watermark->imageWidth()
            : watermark->imageHeight();
        // A missing, zero or non-finite side leaves the previous value.
        if (side && std::isfinite(*side) && *side > 0)
            (change == KVWatermarkChangeType::imageWidthChanged ? m_imageWidth : m_imageHeight) =
                roundHalf(*side);
        // During a drag the graphic has set its bounds already and repositioning would snap it
        // mid-drag; otherwise it is placed again and the place shown becomes the recorded
        // position.
        if (!m_inLiveResize) {
            reposition();
            recalculateRelativePosition();
            post();
        }
        break;
    }
    case KVWatermarkChangeType::rotationAngleChanged:
        // `takeWatermarkRotationAngle` takes nothing while a rotation drag runs.
        takeWatermarkRotationAngle();
        post();
        break;
    case KVWatermarkChangeType::relativePositionChanged:
        takeWatermarkRelativePosition();
        break;
    case KVWatermarkChangeType::proportionalToImageStateChanged:
        reposition();
        post();
        break;
    default:
        break;
    }
}
