/*
 * Lays out, places, draws, resizes and edits the graphic of a text watermark or a date stamp.
 * relayout builds the text layout in photo pixels, and scale(), in photo pixels per canvas point,
 * converts it to canvas bounds. reposition centres the unturned text on the box that the placement
 * rule gives the turned text. drawContentsInView copies the glyphs from a cached screen-pixel
 * image, keyed by everything that changes their look and their sub-pixel phase, but draws them
 * directly under a transform that is not a plain translation, or when the mark is very large.
 * Corner drags run from startResizing through resizeWithHandle, which turns the drag into a font
 * size with fitFontToHeight, to finishResizing. In-place editing runs from newEditingView through
 * textEdited to finalizeEditingView.
 */
#include "editor/KVText.h"

#include "editor/GraphicPath.h"
#include "editor/KVTextView.h"
#include "editor/RotatedHandles.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double roundHalf(double value)
{
    return watermarkGeometry::roundHalfAwayFromZero(value);
}

// The largest font size a resize can reach, in canvas points (then converted to pixels).
constexpr double maximumCanvasFontSize = 400;

// A mark larger than this, in screen pixels, is drawn directly instead of kept as a picture.
constexpr qint64 maximumCachedMarkPixels = 16 * 1024 * 1024;

} // namespace

KVText::KVText(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate,
    double defaultX, double defaultY)
{
    setDelegate(delegate);
    observe(watermark);
    if (!watermark)
        return;
    // A date stamp takes the photo's date from the delegate and writes it into the watermark; with
    // no delegate, the empty m_contents is written.
    if (isDateStamp()) {
        if (delegate)
            m_contents = delegate->backgroundImageCreationDateStringWithDateStyle(watermark->dateStyle());
        watermark->setText(m_contents);
    } else {
        m_contents = watermark->text();
    }
    takeInitialPlacement(defaultX, defaultY);
    reposition();
}

KVText::~KVText()
{
    // m_editingView is a QPointer, so data() is null once the editor is gone, and deleting null
    // does nothing.
    delete m_editingView.data();
}

bool KVText::isDateStamp() const
{
    return underlyingWatermark() && underlyingWatermark()->type() == KVWatermarkType::datestamp;
}

QSize KVText::photoPixelSize() const
{
    if (!delegate())
        return {};
    const QSizeF size = delegate()->backgroundImageSize();
    // Whole photo pixels, the unit the layout and placement work in; without a delegate the size
    // is empty.
    return {int(roundHalf(size.width())), int(roundHalf(size.height()))};
}

double KVText::scale() const
{
    // 1 without a delegate, so the divisions by the scale stay defined.
    return delegate() ? delegate()->backgroundScaleFactor() : 1.0;
}

void KVText::relayout()
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // The watermark is dereferenced here; every caller checks that it exists first.
    m_layout = watermarkText::markLayout(*watermark, m_contents, photoPixelSize());
    // A layout whose bitmap has area is kept as it is.
    if (m_layout && !watermarkText::markBitmapSize(*m_layout).isEmpty())
        return;
    // Nothing to draw (an empty text): keep a box of one blank at the font size to click on.
    if (const std::optional<QFont> font = platform::TextLayout::watermarkFont(watermark->fontName())) {
        // A font size that is NaN, infinite, zero or negative falls back to 48.
        const double size =
            std::isfinite(watermark->fontSize()) && watermark->fontSize() > 0 ? watermark->fontSize() : 48;
        // If the named font is not found, m_layout stays as markLayout left it, which may be none.
        m_layout = platform::TextLayout(QStringLiteral(" "), *font, size, false);
    }
}

QSizeF KVText::naturalSize() const
{
    if (!m_layout)
        return {};
    const QSize bitmap = watermarkText::markBitmapSize(*m_layout);
    // Each side is at least one pixel, so the box is never empty while a layout exists; for
    // example, a 300×60 pixel bitmap at scale 4 gives 75×15 points.
    return QSizeF(std::max(1, bitmap.width()), std::max(1, bitmap.height())) / scale();
}

void KVText::setBounds(const QRectF &bounds)
{
    KVGraphicPrimitive::setBounds(bounds);
    // The in-place editor follows every change of bounds, rounded outwards to whole points.
    if (m_editingView)
        m_editingView->setGeometry(bounds.toAlignedRect());
}

std::optional<QPolygonF> KVText::bezierPathForDrawing() const
{
    if (!isRotated())
        return graphicPath::rectangle(bounds());
    return graphicPath::turnedRectangle(bounds().size(), rotationAngleInDegrees(), rotationOrigin());
}

void KVText::reposition()
{
    KVGraphicPrimitiveDelegate *canvas = delegate();
    if (!canvas || !underlyingWatermark())
        return;
    // The layout is rebuilt first so that size and placement use the current text and font.
    relayout();
    if (!m_layout)
        return;
    const double s = scale();
    const QSize photo = photoPixelSize();
    // The bitmap is at least 1×1, so placement always has a box to work with.
    const QSize bitmap = watermarkText::markBitmapSize(*m_layout).expandedTo(QSize(1, 1));
    const QSize box = watermarkGeometry::rotatedPixelBoxSize(bitmap, rotationAngleInDegrees());
    // Placement works on the turned text's bounding box in photo pixels. The bounds are the
    // unturned bitmap centred on that box; for example, a 200×100 box placed at (1000, 400) with s
    // = 4 centres the bounds at the frame's top-left plus (275, 112.5).
    const QPoint at = watermarkGeometry::pixelPlacement(relativePosition(), photo, box);
    const QPointF centre =
        canvas->backgroundRect().topLeft() + (QPointF(at) + QPointF(box.width(), box.height()) / 2) / s;
    const QSizeF size = QSizeF(bitmap) / s;
    setBounds(shownOverThePhoto(QRectF(centre - QPointF(size.width(), size.height()) / 2, size)));
}

void KVText::drawContentsInView(QPainter &painter, bool isBeingEdited)
{
    if (isBeingEdited) {
        // While the text is being edited, only an outline one point outside the bounds is drawn;
        // the editor widget shows the text.
        painter.save();
        painter.setPen(QPen(painter.device() ? QColor(Qt::white) : QColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bounds().adjusted(-1, -1, 1, 1));
        painter.restore();
        return;
    }
    KVGraphicPrimitiveDelegate *canvas = delegate();
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // Text that is blank after trimming draws nothing.
    if (!canvas || !watermark || !m_layout || m_contents.trimmed().isEmpty())
        return;
    const double s = scale();
    const QSize bitmap = watermarkText::markBitmapSize(*m_layout);
    const double angle = rotationAngleInDegrees();
    const QSize box = watermarkGeometry::rotatedPixelBoxSize(bitmap, angle);
    const QPointF frameOrigin = canvas->backgroundRect().topLeft();
    // This is the top-left of the turned box in photo pixels, relative to the photo's frame: half
    // the box back from the rotation origin.
    const QPointF boxTopLeft = (rotationOrigin() - frameOrigin) * s - QPointF(box.width(), box.height()) / 2;
    const QColor colour = watermarkText::color(*watermark);
    // The painter moves to the origin in canvas points and then scales down by s, so paintMark
    // works in photo pixels.
    const auto paint = [&](QPainter &target, const QPointF &origin) {
        target.save();
        target.translate(origin);
        target.scale(1 / s, 1 / s);
        watermarkText::paintMark(target, *m_layout, boxTopLeft, angle, colour);
        target.restore();
    };

    // The glyphs are drawn once into a picture at the screen's pixels and copied while nothing but
    // their place changes (moves, other marks or the photo's pixels changing), so that large text,
    // drawn through outlines, does not slow every frame down.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The cached pixels only match when the painter just translates; any scale or turn sends
    // drawing down the direct path.
    const bool plain =
        painter.transform().isIdentity() || painter.transform().type() == QTransform::TxTranslate;
    // This is where the box starts in device pixels: its canvas position plus the painter's
    // translation, times the ratio.
    const QPointF topLeft = (frameOrigin + boxTopLeft / s + painter.transform().map(QPointF(0, 0))) * ratio;
    const QPoint pixel(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())));
    // A pixel to spare on every side for the edges' antialiasing.
    const QSize size(
        int(std::ceil(box.width() / s * ratio)) + 3, int(std::ceil(box.height() / s * ratio)) + 3);
    // Above 16 Mi pixels, about 4096×4096, the mark is painted directly each frame.
    if (!plain || qint64(size.width()) * size.height() > maximumCachedMarkPixels) {
        paint(painter, frameOrigin);
        return;
    }
    const QPointF fraction = topLeft - QPointF(pixel);
    // The sub-pixel phase is in the key in steps of 1/64 pixel. A move by whole pixels reuses the
    // picture; a move of half a pixel changes the phase by 32 steps and redraws it.
    const QString key = QStringList(
        {m_contents, watermark->fontName(), QString::number(m_layout->pixelSize(), 'g', 17),
            QString::number(watermark->isUnderline()), colour.name(QColor::HexArgb),
            QString::number(angle, 'g', 17), QString::number(s, 'g', 17), QString::number(ratio),
            QString::number(std::round(fraction.x() * 64)), QString::number(std::round(fraction.y() * 64))})
                            .join(QChar(0));
    if (key != m_markKey) {
        m_markKey = key;
        m_mark = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_mark.fill(Qt::transparent);
        m_mark.setDevicePixelRatio(ratio);
        QPainter markPainter(&m_mark);
        // The mark's box lands at the same fraction of a pixel as on the canvas.
        paint(markPainter, (fraction + QPointF(1, 1)) / ratio - boxTopLeft / s);
    }
    painter.save();
    // The painter's translation is already folded into pixel, so the image is drawn with no
    // transform, one spare pixel up and to the left of where the box starts.
    painter.resetTransform();
    painter.drawImage(QPointF(pixel - QPoint(1, 1)) / ratio, m_mark);
    painter.restore();
}

QSizeF KVText::fitFontToHeight(double height)
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    const std::optional<QFont> font =
        watermark ? platform::TextLayout::watermarkFont(watermark->fontName()) : std::nullopt;
    // Without a font, a delegate or a finite height, the result is an empty size and the watermark
    // is not touched.
    if (!font || !delegate() || !std::isfinite(height))
        return {};
    const double s = scale();
    // A layout at size 1 gives the height per unit of font size; empty text is measured as a
    // single blank.
    const platform::TextLayout unit(
        m_contents.isEmpty() ? QStringLiteral(" ") : m_contents, *font, 1, watermark->isUnderline());
    const double unitHeight = unit.size().height();
    // A zero, NaN or infinite unit height cannot be divided by, so the fit gives up.
    if (!(unitHeight > 0) || !std::isfinite(unitHeight))
        return {};
    // The text's height grows in proportion to its size: the fit needs no trial layouts.
    const double largest = std::min({std::floor(maximumCanvasFontSize * s),
        platform::TextLayout::maximumPixelSize, double(KVWatermark::fontSizeRange.maximum)});
    // For example, a height of 30 points at s = 4 with a unit height of 1.2 gives floor(120 / 1.2)
    // = 100 pixels. max(1, largest) keeps the clamp's bounds in order when the cap is below 1.
    const double size = std::clamp(std::floor(height * s / unitHeight), 1.0, std::max(1.0, largest));
    // The size is written even when the caller goes on to refuse the step; resizeWithHandle then
    // writes the old size back.
    watermark->setFontSize(size);
    const QSize bitmap = watermarkText::markBitmapSize(unit.withPixelSize(size));
    return QSizeF(bitmap) / s;
}

void KVText::startResizing(KVGraphicHandle handle, const QPointF &point)
{
    // m_inLiveResize makes settingsChanged only relayout during the drag, leaving placement to
    // resizeWithHandle.
    m_inLiveResize = true;
    m_tooltipOrigin = point;
    m_resizeHandle = handle;
    // The drag is measured against the state captured here, not step by step, so rounding does not
    // build up.
    m_resizeOrigin = rotationOrigin();
    m_boundsBeforeResize = bounds();
    m_resizeStartLocation = point;
    stopProportionalSizing();
}

void KVText::resizeWithHandle(KVGraphicHandle handle, const QPointF &point, bool)
{
    // Only corner handles change the size.
    if (!delegate() || !underlyingWatermark() || !isCorner(handle))
        return;
    m_tooltipOrigin = point;
    const QRectF before = m_boundsBeforeResize;
    const double w0 = before.width();
    const double h0 = before.height();
    if (!(w0 > 0 && h0 > 0))
        return;
    const double theta = rotationAngleInDegrees();
    const double t = theta * M_PI / 180;
    const QPointF drag = point - m_resizeStartLocation;
    // u is the drag projected onto the text's own horizontal axis; for example, at 90 degrees a
    // drag of 10 points downwards gives u = 10.
    const double u = drag.x() * std::cos(t) + drag.y() * std::sin(t);
    const bool right = handle == KVGraphicHandle::upperRight || handle == KVGraphicHandle::lowerRight;
    const bool upper = handle == KVGraphicHandle::upperRight || handle == KVGraphicHandle::upperLeft;
    // Right corners grow with u and left corners with −u, while the height keeps the start box's
    // aspect ratio; for example, a 200×50 box dragged right by 40 asks for 240×60.
    const double requestedWidth = right ? w0 + u : w0 - u;
    const double requestedHeight = h0 / w0 * requestedWidth;
    // The negated comparison also rejects a NaN height.
    if (!(requestedHeight >= minimumSide))
        return;

    // The old size is kept so that a refused step can write it back.
    const double oldSize = underlyingWatermark()->fontSize();
    const QSizeF fitted = fitFontToHeight(requestedHeight);
    const double W = fitted.width();
    const double H = fitted.height();
    if (!(W >= minimumSide && H >= minimumSide)) {
        // A step that is refused leaves the watermark as it was.
        underlyingWatermark()->setFontSize(oldSize);
        return;
    }
    // Unturned, a left corner moves x so the right edge stays put, and an upper corner moves y so
    // the bottom stays put.
    double x = before.x();
    double y = before.y();
    if (!right)
        x = before.x() - (W - w0);
    if (upper)
        y = before.y() - (H - h0);
    const double horizontal = right ? u : -(W - w0);
    const double vertical = upper ? -(H - h0) : H - h0;
    // The horizontal and vertical growth are signed by which edges move, and the offset from
    // rotatedResizeOffset is rounded up before it shifts the box.
    const QPointF offset = rotatedHandles::rotatedResizeOffset(w0, h0, horizontal, vertical, theta);
    setBounds(keptOverThePhoto(QRectF(x - std::ceil(offset.x()), y + std::ceil(offset.y()), W, H)));
    // The relative position is recorded after every step.
    recalculateRelativePosition();
}

void KVText::finishResizing()
{
    recalculateRelativePosition();
    m_inLiveResize = false;
    // Once the drag ends, reposition snaps the text to the place the placement rule gives it.
    reposition();
    m_tooltipOrigin = QPointF();
}

std::optional<QString> KVText::resizeToolTip() const
{
    if (!underlyingWatermark())
        return std::nullopt;
    // The font size is truncated for the tooltip; for example, 48.9 shows as "48 pt".
    return QStringLiteral("%1 pt").arg(qint64(underlyingWatermark()->fontSize()));
}

void KVText::update()
{
    // Only a date stamp changes here, taking the photo's date from the delegate again.
    if (!isDateStamp() || !delegate())
        return;
    m_contents =
        delegate()->backgroundImageCreationDateStringWithDateStyle(underlyingWatermark()->dateStyle());
    underlyingWatermark()->setText(m_contents);
}

QWidget *KVText::newEditingView(QWidget *parent)
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // Date stamps, a missing watermark or a missing layout get no editor; the null return signals
    // that.
    if (!watermark || isDateStamp() || !m_layout)
        return nullptr;
    stopProportionalSizing();
    m_editingView = new KVTextView(m_contents, editingFont(), editingColor(), parent);
    m_editingView->setGeometry(bounds().toAlignedRect());
    // With the editor as the context, this connection ends when the editor is destroyed.
    QObject::connect(m_editingView, &QTextEdit::textChanged, m_editingView, [this] { textEdited(); });
    return m_editingView;
}

QFont KVText::editingFont() const
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // If the named font is not found, a default QFont is used.
    QFont font = platform::TextLayout::watermarkFont(watermark->fontName()).value_or(QFont());
    const double size = m_layout ? m_layout->pixelSize() : watermark->fontSize();
    // Photo pixels become canvas points, at least 1; for example, 96 pixels at s = 4 gives 24.
    font.setPixelSize(std::max(1, int(roundHalf(size / scale()))));
    font.setUnderline(watermark->isUnderline());
    return font;
}

QColor KVText::editingColor() const
{
    // The text being typed shows at full strength, whatever the watermark's opacity.
    QColor colour = watermarkText::color(*underlyingWatermark());
    colour.setAlphaF(1);
    return colour;
}

void KVText::restyleEditingView()
{
    if (!m_editingView || !underlyingWatermark())
        return;
    m_editingView->setTextStyle(editingFont(), editingColor());
    // The editor is never smaller than its content, even when the bounds are.
    const QSizeF size = bounds().size().expandedTo(m_editingView->contentSize());
    m_editingView->setGeometry(QRectF(bounds().topLeft(), size).toAlignedRect());
}

void KVText::textEdited()
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    if (!m_editingView || !watermark)
        return;
    m_contents = m_editingView->toPlainText();
    // settingsChanged ignores the textChanged that this causes, because m_editingView is set.
    watermark->setText(m_contents);
    relayout();
    const QSizeF size = naturalSize().expandedTo(m_editingView->contentSize());
    // The bounds take the text's natural size, or the editor's content size when that is empty;
    // the editor gets the larger of the two.
    setBounds(QRectF(bounds().topLeft(), naturalSize().isEmpty() ? size : naturalSize()));
    if (m_editingView)
        m_editingView->setGeometry(QRectF(bounds().topLeft(), size).toAlignedRect());
    postGraphicNotification(KVNotification::graphicBoundsDidChange);
}

void KVText::finalizeEditingView(QWidget *view)
{
    // Every connection from the editor to itself is cut, including the one to textEdited, so
    // winding it down does not edit the watermark.
    if (view)
        QObject::disconnect(view, nullptr, view, nullptr);
    // The editor is forgotten before the changes below, so settingsChanged no longer treats the
    // text as being edited.
    m_editingView = nullptr;
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    if (watermark) {
        // Text that was emptied gets the default text back.
        if (m_contents.isEmpty()) {
            m_contents = KVWatermark::defaultText();
            watermark->setText(m_contents);
            relayout();
            setBounds(QRectF(bounds().topLeft(), naturalSize()));
            postGraphicNotification(KVNotification::graphicBoundsDidChange);
        }
    }
    // A text made shorter where it hung off the photo may have shrunk off it: it comes back to
    // the edge before its place is recorded.
    setBounds(shownOverThePhoto(bounds()));
    recalculateRelativePosition();
    // Snap to the place the batch will give the text.
    reposition();
}

void KVText::settingsChanged(KVWatermarkChangeType change)
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    switch (change) {
    case KVWatermarkChangeType::fontChanged:
    case KVWatermarkChangeType::fontSizeChanged:
    case KVWatermarkChangeType::underlineStyleChanged:
        // During a drag, resizeWithHandle sets the bounds itself, so repositioning here would pull
        // the text away from the handle.
        if (!m_inLiveResize)
            reposition();
        else
            relayout();
        restyleEditingView();
        break;
    case KVWatermarkChangeType::fontColorChanged:
    case KVWatermarkChangeType::opacityChanged:
        restyleEditingView();
        break;
    case KVWatermarkChangeType::dateStyleChanged:
        // The date style only matters to a date stamp.
        if (isDateStamp()) {
            update();
            reposition();
        }
        break;
    case KVWatermarkChangeType::proportionalToImageStateChanged:
        if (!m_inLiveResize)
            reposition();
        break;
    case KVWatermarkChangeType::textChanged:
        // Typed in a panel; the in-place editor sets the text itself.
        if (!m_editingView && !isDateStamp() && watermark->text() != m_contents) {
            m_contents = watermark->text();
            reposition();
        }
        break;
    case KVWatermarkChangeType::rotationAngleChanged:
        takeWatermarkRotationAngle();
        break;
    case KVWatermarkChangeType::relativePositionChanged:
        takeWatermarkRelativePosition();
        break;
    default:
        break;
    }
    // Every change, handled or not, posts graphicDidChange.
    postGraphicNotification(KVNotification::graphicDidChange);
}
