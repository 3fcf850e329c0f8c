#pragma once

#include "editor/KVGraphicPrimitive.h"
#include "platform/TextLayout.h"

#include <QImage>
#include <QPointer>
#include <QString>

class KVTextView;

/// The graphic of a text watermark or a date stamp. It lays its text out with the batch's own
/// text layout (`watermarkText::markLayout`): the font the watermark names at its size in photo
/// pixels, or the bounded proportional size, the glyph box without padding. Its bounds are that
/// box converted to canvas points (fractional sizes), placed by the batch's placement rule, and
/// it draws the glyphs the batch draws, scaled to the canvas. A text that is blank after
/// trimming draws nothing, as in the output.
///
/// Dragging a corner changes the font size (in whole photo pixels); a double click edits a text
/// watermark in place (`newEditingView`), a date stamp never. A date stamp shows the photo's date
/// as the canvas gives it and takes it anew on `update`.
class KVText : public KVGraphicPrimitive
{
public:
    KVText(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate,
        double defaultX, double defaultY);
    ~KVText() override;

    /// The text shown: the watermark's, or for a date stamp the photo's date.
    QString contents() const { return m_contents; }
    /// The layout drawn, in photo pixels; none before the graphic has a canvas.
    const std::optional<platform::TextLayout> &layout() const { return m_layout; }
    bool isDateStamp() const;

    void setBounds(const QRectF &bounds) override;
    std::optional<QPolygonF> bezierPathForDrawing() const override;
    void drawContentsInView(QPainter &painter, bool isBeingEdited) override;
    QWidget *newEditingView(QWidget *parent) override;
    void finalizeEditingView(QWidget *view) override;
    void startResizing(KVGraphicHandle handle, const QPointF &point) override;
    void resizeWithHandle(KVGraphicHandle handle, const QPointF &point, bool keepAspect) override;
    void finishResizing() override;
    std::optional<QString> resizeToolTip() const override;
    void reposition() override;
    void update() override;

    /// The font size in whole photo pixels at which the text is at most `height` canvas points
    /// high, at least 1; written into the watermark. Returns the text's size in canvas points at
    /// that font size; an empty size when there is no font or canvas.
    QSizeF fitFontToHeight(double height);

    /// The text's box size on the canvas, in points, for the current layout.
    QSizeF naturalSize() const;

protected:
    void settingsChanged(KVWatermarkChangeType change) override;

private:
    void relayout();
    void textEdited();
    /// The in-place editor's font and colour: the watermark's, at canvas size, fully opaque.
    QFont editingFont() const;
    QColor editingColor() const;
    /// The in-place editor follows a change of the watermark's font, size or colour.
    void restyleEditingView();
    QSize photoPixelSize() const;
    double scale() const;

    QString m_contents;
    std::optional<platform::TextLayout> m_layout;
    QPointer<KVTextView> m_editingView;
    /// The glyphs as last drawn, at the screen's pixels, and what they were drawn from.
    QImage m_mark;
    QString m_markKey;
};
