#pragma once

#include "editor/KVGraphicPrimitive.h"

#include <QImage>
#include <QString>

#include <memory>

class QTimer;

/// The graphic of a script watermark: the text repeated on the batch's own lattice over the
/// whole photo, turned about the photo's centre. It always covers the photo's frame, cannot be
/// moved, resized or turned with the mouse (the rotation control sets its angle) and shows no
/// handles. A text that is blank after trimming draws nothing, as in the output.
///
/// The pattern is drawn by the batch's own painter (`paintScriptPattern`) scaled to the canvas,
/// into a picture kept until the watermark, the photo or the frame changes, so repaints during
/// drags of other graphics cost one image copy. While only the angle changes (the dial is being
/// turned), the kept picture is turned with it, and the exact pattern is drawn once the angle has
/// rested for a moment.
class KVScript : public KVGraphicPrimitive
{
public:
    KVScript(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate);
    ~KVScript() override;

    /// How long after the last change of angle the exact pattern is drawn.
    static constexpr int exactRenderDelayMilliseconds = 150;

    bool isMovable() const override { return false; }
    std::optional<QPolygonF> bezierPathForDrawing() const override;
    std::optional<QPolygonF> rotationHandlesBoundingBoxPath() const override { return std::nullopt; }
    void drawContentsInView(QPainter &painter, bool isBeingEdited) override;
    void drawHandlesInView(QPainter &) const override { }
    std::map<KVGraphicHandle, QRectF> rectanglesForHandles() const override { return {}; }
    std::map<KVGraphicHandle, QRectF> cursorRectsForRotationHandles() const override { return {}; }
    void startRotation(KVGraphicHandle, const QPointF &) override { }
    void rotateToPoint(const QPointF &) override { }
    void finishRotation() override { }
    void finishResizing() override { }
    void reposition() override;

    /// Renders the pattern for a frame of `frameSize` points at `devicePixelRatio` (a null image
    /// when there is nothing to draw). Exposed for measuring.
    QImage renderPattern(const QSizeF &frameSize, double devicePixelRatio) const;

protected:
    void settingsChanged(KVWatermarkChangeType change) override;

private:
    QString cacheKey(const QSizeF &frameSize, double devicePixelRatio) const;

    QImage m_pattern;
    QString m_patternKey;
    double m_patternAngle = 0;
    bool m_renderExactly = false;
    std::unique_ptr<QTimer> m_exactTimer;
};
