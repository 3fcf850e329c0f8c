#pragma once

#include "editor/KVGraphicPrimitive.h"
#include "platform/Image.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>
#include <utility>

/// The graphic of an image watermark: the watermark's picture (upright, as the batch takes it)
/// scaled into the bounds, turned about its centre and faded by the opacity. The user resizes it
/// by its corner handles, which write the size in photo pixels into the watermark.
///
/// A picture with a colour profile of its own is drawn in the colours the batch gives it over the
/// photo shown (`platform::Image::inColourSpaceOver`), so the canvas shows what the output holds.
///
/// Its size and place come from the batch's own rules (`KVImageProcessor::imageMarkSize` and
/// the placement of the turned box), converted to canvas points, so the graphic covers what the
/// output will show.
class KVImage : public KVGraphicPrimitive
{
public:
    /// For a watermark of type image. A graphic whose watermark has no position yet takes
    /// (`defaultX`, `defaultY`) and writes it into the watermark.
    KVImage(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate,
        double defaultX, double defaultY);

    /// The picture drawn (reduced for display when large).
    const QImage &contents() const { return m_contents; }
    /// The picture's full pixel size, upright.
    QSize imageActualSize() const { return m_imageActualSize; }
    /// The mark's size in photo pixels as the graphic last took it.
    double imageWidth() const { return m_imageWidth; }
    double imageHeight() const { return m_imageHeight; }
    double opacity() const { return m_opacity; }

    std::optional<QPolygonF> bezierPathForDrawing() const override;
    void drawContentsInView(QPainter &painter, bool isBeingEdited) override;
    void startResizing(KVGraphicHandle handle, const QPointF &point) override;
    void resizeWithHandle(KVGraphicHandle handle, const QPointF &point, bool keepAspect) override;
    void finishResizing() override;
    std::optional<QString> resizeToolTip() const override;
    void reposition() override;
    /// Takes the colour space of the photo shown.
    void update() override;

    /// The largest side the picture is kept at for drawing.
    static constexpr int maximumDisplaySide = 2048;

protected:
    void settingsChanged(KVWatermarkChangeType change) override;

private:
    void loadContents();
    /// Draws the picture in the colours the batch gives it over the photo shown.
    void takePhotoColourSpace();
    /// The mark's pixel size before turning, by the batch's rule.
    QSize markPixelSize(const QSize &photo) const;

    /// The picture as decoded, at the size it is drawn from; null for the stand-in.
    platform::Image m_picture;
    /// The photo's colour model and profile `m_contents` was drawn for.
    std::optional<std::pair<platform::ColorModel, QByteArray>> m_contentsColourSpace;
    QImage m_contents;
    QSize m_imageActualSize;
    double m_imageWidth = 0;
    double m_imageHeight = 0;
    double m_opacity = 1;
};
