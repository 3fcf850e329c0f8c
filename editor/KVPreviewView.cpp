/*
 * Shows the photo fitted and centred in the widget, with watermark graphics drawn over it, clipped
 * to the photo's frame. The canvas owns the graphics in `m_graphics` and acts as their delegate:
 * graphics ask it for the scale, size and date of the photo, and report when they need repainting.
 * Paint order runs from the last index to index 0, so index 0 is drawn on top. The selection is a
 * list of indexes, which insertion and removal keep in step with the list. A drag or an in-place
 * editor makes `isInteracting` true, and `stopEditing` emits `interactionEnded` once neither
 * remains. Each graphic's delegate is cleared before the graphic is destroyed.
 */
#include "editor/KVPreviewView.h"

#include "controls/KVImages.h"
#include "editor/KVImage.h"
#include "editor/KVScript.h"
#include "editor/KVText.h"
#include "editor/KVToolTipView.h"
#include "engine/PhotoDate.h"
#include "model/WatermarkGeometry.h"
#include "platform/DateStyleFormatter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

KVPreviewView::KVPreviewView(QWidget *parent)
    : QWidget(parent)
    , m_toolTip(new KVToolTipView(this))
{
    // Mouse tracking delivers mouse moves with no button pressed.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_toolTip->hide();
    m_toolTipHide.setSingleShot(true);
    // Each `showToolTip` restarts this 100 ms timer, so the tip starts fading 100 ms after the
    // last call.
    m_toolTipHide.setInterval(100);
    connect(&m_toolTipHide, &QTimer::timeout, this, &KVPreviewView::doHideToolTip);
}

KVPreviewView::~KVPreviewView()
{
    // A drag or editor still open is ended before the graphics it refers to go.
    endDrag();
    stopEditing();
    // Graphics go first: they must not ask a half-destroyed canvas anything.
    for (const std::unique_ptr<KVGraphicPrimitive> &graphic : m_graphics)
        graphic->setDelegate(nullptr);
    m_graphics.clear();
}

void KVPreviewView::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

QImage KVPreviewView::placeholderImage()
{
    // The named artwork is used when available; otherwise a fallback is drawn.
    const QPixmap artwork = KVImages::named(QStringLiteral("photoEmptyTemplateImage"));
    if (!artwork.isNull())
        return artwork.toImage();
    // A stand-in: a faint frame with a mountain and a sun, 600 × 400 points at twice the pixels.
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A painter on a 2× image works in points; scaling by 0.5 lets the coordinates below be given
    // in the image's 1200 × 800 pixels.
    painter.scale(0.5, 0.5);
    painter.setPen(QPen(QColor(128, 128, 128, 140), 6, Qt::DashLine));
    painter.setBrush(QColor(128, 128, 128, 40));
    painter.drawRoundedRect(QRectF(6, 6, 1188, 788), 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128, 90));
    painter.drawEllipse(QPointF(820, 260), 70, 70);
    painter.drawPolygon(QPolygonF(
        {QPointF(200, 640), QPointF(480, 330), QPointF(640, 500), QPointF(760, 400), QPointF(1000, 640)}));
    return image;
}

void KVPreviewView::setPhoto(
    const QImage &image, const QSizeF &pixelSize, const platform::PixelFormat &format, bool isTemplate)
{
    // Any drag ends, and the cached creation date is dropped, so the date stamp is read again for
    // the new path.
    endDrag();
    m_isTemplate = isTemplate;
    m_backgroundImage = image;
    m_photoSize = pixelSize;
    m_photoFormat = format;
    m_creationDate.reset();
    recalculateBackgroundRectWithNeedsUpdateGraphics(true);
}

void KVPreviewView::showPhoto(
    const QImage &image, const QSizeF &pixelSize, const QString &path, const platform::PixelFormat &format)
{
    m_isMissing = false;
    m_backgroundImagePath = path;
    // An empty pixel size falls back to the image's own pixel size.
    setPhoto(image, pixelSize.isEmpty() ? QSizeF(image.size()) : pixelSize, format, false);
}

void KVPreviewView::replacePhotoImage(const QImage &image)
{
    // Only a real photo's pixels are replaced. `m_photoSize` and the frame stay the same, so no
    // graphic moves; the new cacheKey makes `paintEvent` rescale.
    if (m_isTemplate || m_isMissing || image.isNull())
        return;
    m_backgroundImage = image;
    update();
}

void KVPreviewView::showPlaceholder(bool missing)
{
    // A missing photo ends in-place editing; the empty placeholder leaves it running.
    if (missing)
        stopEditing();
    m_isMissing = missing;
    m_backgroundImagePath.reset();
    const QImage placeholder = placeholderImage();
    // The placeholder counts at its size in points: a bitmap drawn at twice the resolution counts
    // at half its pixels.
    setPhoto(placeholder, placeholder.deviceIndependentSize(), {}, true);
}

// Photo pixels per point of the frame, measured along the side that limits the fit: a 4000 × 3000
// photo in an 800 × 600 frame gives 3000 / 600 = 5. Empty sizes or a non-finite result give 1.
double KVPreviewView::calculatePreviewImageScaleFactorFor(const QSizeF &size) const
{
    const QRectF r = m_backgroundRect;
    if (size.isEmpty() || r.isEmpty())
        return 1.0;
    const double scale = size.width() / size.height() > r.width() / r.height() ? size.width() / r.width()
                                                                               : size.height() / r.height();
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// A photo that fits is shown at its own size and never enlarged: 300 × 200 in a 500 × 300 view
// stays 300 × 200, centred.
QRectF KVPreviewView::fittedFrame(const QSizeF &photo, const QRectF &view)
{
    const double w0 = photo.width();
    const double h0 = photo.height();
    // Zero, negative or NaN sides give an empty frame.
    if (!(w0 > 0 && h0 > 0))
        return {};
    double w = w0;
    double h = h0;
    // Example: a 4000 × 3000 photo in a 500 × 300 view has q = 0.75; w = 500 gives h = 375, and
    // stepping down, w = 401 gives 301, until w = 400 gives h = 300, which fits.
    if (!(w0 <= view.width() && h0 <= view.height())) {
        // The width drops a point at a time until the rounded height fits as well.
        const double q = (h0 * 100 / w0) / 100;
        w = std::floor(view.width());
        h = watermarkGeometry::roundHalfAwayFromZero(q * w);
        while (w > 0 && (w > view.width() || h > view.height())) {
            w -= 1;
            h = watermarkGeometry::roundHalfAwayFromZero(q * w);
        }
    }
    // The origin may be fractional; `paintEvent` rounds it to a device pixel.
    return {view.center().x() - w / 2, view.center().y() - h / 2, std::max(0.0, w), std::max(0.0, h)};
}

QSize KVPreviewView::frameDeviceSize(const QSizeF &frame, double devicePixelRatio)
{
    // Each side is rounded: a frame of 400.5 × 300 at ratio 2 gives 801 × 600.
    return (frame * devicePixelRatio).toSize();
}

void KVPreviewView::recalculateBackgroundRectWithNeedsUpdateGraphics(bool needsUpdateGraphics)
{
    // Nothing is laid out before the first `setPhoto`.
    if (m_backgroundImage.isNull() && m_photoSize.isEmpty())
        return;
    // With an empty photo size, the previous frame and scale are kept.
    if (!m_photoSize.isEmpty()) {
        m_backgroundRect = fittedFrame(m_photoSize, rect());
        m_scaleFactor = calculatePreviewImageScaleFactorFor(m_photoSize);
    }
    // A widget resize passes false: graphics are only repositioned, not updated.
    if (needsUpdateGraphics)
        updateGraphics();
    repositionGraphics();
    update();
}

void KVPreviewView::updateGraphics()
{
    for (const std::unique_ptr<KVGraphicPrimitive> &graphic : m_graphics)
        graphic->update();
}

void KVPreviewView::repositionGraphics()
{
    for (const std::unique_ptr<KVGraphicPrimitive> &graphic : m_graphics)
        graphic->reposition();
}

double KVPreviewView::backgroundScaleFactor() const
{
    return std::isfinite(m_scaleFactor) && m_scaleFactor > 0 ? m_scaleFactor : 1.0;
}

QSizeF KVPreviewView::backgroundImageSize() const
{
    return m_photoSize;
}

QString KVPreviewView::backgroundImageCreationDateStringWithDateStyle(qint64 dateStyle)
{
    // The date is read once per photo and cached until `setPhoto` clears it; with no path or no
    // date in the file, the current time is used.
    if (!m_creationDate) {
        std::optional<QDateTime> date;
        if (m_backgroundImagePath)
            date = photoDate(*m_backgroundImagePath);
        m_creationDate = date.value_or(QDateTime::currentDateTime());
    }
    // A style outside 0 to fullDateStyle falls back to the short style.
    const qint64 style =
        dateStyle >= 0 && dateStyle <= KVWatermark::fullDateStyle ? dateStyle : KVWatermark::shortDateStyle;
    return platform::DateStyleFormatter::dateStampText(*m_creationDate, platform::DateStyle(style));
}

void KVPreviewView::graphicNeedsDisplay(const KVGraphicPrimitive &graphic)
{
    if (indexOf(&graphic) < 0)
        return; // being made or removed: the canvas paints everything then
    // Repaints the union of where the graphic was last painted and where it is now, so its old
    // spot is erased: for a graphic moved from A to B, both A and B are updated.
    QRegion &shown = m_shownRegions[&graphic];
    const QRegion now = paintedRegion(graphic);
    update(shown | now);
    shown = now;
}

void KVPreviewView::showToolTip(const QString &text, const QRectF &rect)
{
    // The tip is made visible and opaque before its text and geometry change; a fade from an
    // earlier call is cut short.
    m_toolTip->show();
    m_toolTip->raise();
    m_toolTip->showOpaque();
    m_toolTip->setStringValue(text);
    m_toolTip->setGeometry(rect.toAlignedRect());
    hideToolTipAfterDelay();
}

void KVPreviewView::hideToolTipAfterDelay()
{
    m_toolTipHide.start();
}

void KVPreviewView::doHideToolTip()
{
    m_toolTip->fadeOut();
}

// The graphics -------------------------------------------------------------------------------------

KVGraphicPrimitive *KVPreviewView::graphicAt(qsizetype index) const
{
    // Out-of-range indexes give null rather than failing.
    return index >= 0 && index < graphicCount() ? m_graphics[size_t(index)].get() : nullptr;
}

qsizetype KVPreviewView::indexOf(const KVGraphicPrimitive *graphic) const
{
    // A linear search by pointer; -1 tells callers the graphic is not in the list.
    for (qsizetype i = 0; i < graphicCount(); ++i) {
        if (m_graphics[size_t(i)].get() == graphic)
            return i;
    }
    return -1;
}

void KVPreviewView::addGraphicFor(
    const std::shared_ptr<KVWatermark> &watermark, qsizetype index, bool shouldSelect)
{
    // index may equal the count, which appends.
    if (!watermark || index < 0 || index > graphicCount())
        return;
    endDrag();
    // Each new graphic starts 1% further from the centre for every existing one: with 3 graphics
    // it starts at 0.53. Script graphics take no position.
    const double position = 0.5 + 0.01 * double(graphicCount());
    std::unique_ptr<KVGraphicPrimitive> graphic;
    switch (watermark->type()) {
    case KVWatermarkType::image:
        graphic = std::make_unique<KVImage>(watermark, this, position, position);
        break;
    case KVWatermarkType::script:
        graphic = std::make_unique<KVScript>(watermark, this);
        break;
    default:
        graphic = std::make_unique<KVText>(watermark, this, position, position);
        break;
    }
    m_graphics.insert(m_graphics.begin() + index, std::move(graphic));
    if (shouldSelect) {
        // Otherwise only the first selected index is kept: with index 2 selected and a graphic
        // inserted at 1, the selection becomes 3.
        m_selection = {index};
    } else if (!m_selection.isEmpty()) {
        // The new graphic went in front of the selected one: follow it.
        const qsizetype moved = m_selection.first() + (m_selection.first() >= index ? 1 : 0);
        m_selection = moved < graphicCount() ? QList<qsizetype> {moved} : QList<qsizetype> {};
    }
    update();
}

void KVPreviewView::removeGraphicAt(qsizetype index)
{
    if (index < 0 || index >= graphicCount())
        return;
    endDrag();
    // The editor of the graphic being removed is closed first.
    if (m_editingGraphic == m_graphics[size_t(index)].get())
        stopEditing();
    // Removing a selected graphic clears the whole selection; selected indexes above the removed
    // one shift down, so 4 becomes 3 after removing 2.
    if (m_selection.contains(index)) {
        m_selection.clear();
    } else {
        for (qsizetype &selected : m_selection) {
            if (selected > index)
                --selected;
        }
    }
    // Out of the list before it goes, so that nothing it does on the way asks about it.
    const std::unique_ptr<KVGraphicPrimitive> removed = std::move(m_graphics[size_t(index)]);
    m_graphics.erase(m_graphics.begin() + index);
    // With the delegate cleared, the graphic's destruction makes no calls back to the canvas; its
    // remembered region goes too.
    removed->setDelegate(nullptr);
    m_shownRegions.erase(removed.get());
    update();
}

void KVPreviewView::removeAllGraphics()
{
    endDrag();
    stopEditing();
    m_selection.clear();
    for (const std::unique_ptr<KVGraphicPrimitive> &graphic : m_graphics)
        graphic->setDelegate(nullptr);
    m_graphics.clear();
    m_shownRegions.clear();
    update();
}

void KVPreviewView::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    // Kept sorted and without duplicates. Out-of-range indexes stay in the list, and
    // `selectedGraphics` skips them through `graphicAt`.
    m_selection = indexes;
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
}

void KVPreviewView::selectGraphicAt(qsizetype index)
{
    if (index < 0 || index >= graphicCount())
        return;
    m_selection = {index};
    update();
}

void KVPreviewView::deselectGraphics()
{
    m_selection.clear();
    update();
}

std::vector<KVGraphicPrimitive *> KVPreviewView::selectedGraphics() const
{
    std::vector<KVGraphicPrimitive *> selected;
    for (qsizetype index : m_selection) {
        if (KVGraphicPrimitive *graphic = graphicAt(index))
            selected.push_back(graphic);
    }
    return selected;
}

void KVPreviewView::moveSelectedGraphicsBy(double dx, double dy)
{
    const std::vector<KVGraphicPrimitive *> selected = selectedGraphics();
    if (selected.empty())
        return;
    // All selected graphics move together by the same offset.
    KVGraphicPrimitive::translateGraphics(selected, dx, dy);
    update();
}

void KVPreviewView::updateRotationAngle(double degrees)
{
    const std::vector<KVGraphicPrimitive *> selected = selectedGraphics();
    // Rotation applies only when the first selected graphic is a script; a non-finite angle
    // becomes 0.
    if (selected.empty() || !dynamic_cast<KVScript *>(selected.front()))
        return;
    if (const std::shared_ptr<KVWatermark> &watermark = selected.front()->underlyingWatermark())
        watermark->setRotationAngle(std::isfinite(degrees) ? degrees : 0);
    update();
}

// In-place editing ---------------------------------------------------------------------------------

void KVPreviewView::startEditingGraphic(KVGraphicPrimitive *graphic)
{
    if (!graphic || indexOf(graphic) < 0)
        return;
    // A graphic that offers no editing view is not editable, and nothing changes.
    QWidget *view = graphic->newEditingView(this);
    if (!view)
        return;
    m_editingView = view;
    m_editingGraphic = graphic;
    // The canvas filters the editor's events until `stopEditing` removes the filter.
    view->installEventFilter(this);
    view->show();
    view->setFocus();
    update();
    Q_EMIT editingStarted();
}

std::shared_ptr<KVWatermark> KVPreviewView::editedWatermark() const
{
    return m_editingView && m_editingGraphic ? m_editingGraphic->underlyingWatermark() : nullptr;
}

void KVPreviewView::stopEditing()
{
    if (!m_editingView)
        return;
    QWidget *view = m_editingView;
    KVGraphicPrimitive *graphic = m_editingGraphic;
    // The fields are cleared before the editor is hidden and finalized, so `isInteracting` is
    // already false and a nested `stopEditing` returns at once.
    m_editingView = nullptr;
    m_editingGraphic = nullptr;
    const bool hadFocus = view->hasFocus();
    view->removeEventFilter(this);
    view->hide();
    // Focus returns to the canvas only if the editor held it.
    if (hadFocus)
        setFocus();
    if (graphic)
        graphic->finalizeEditingView(view);
    // `deleteLater` leaves the deletion to the event loop.
    view->deleteLater();
    update();
    Q_EMIT editingEnded();
    // The interaction ends only when no drag remains, matching `isInteracting`.
    if (m_drag == Drag::none)
        Q_EMIT interactionEnded();
}

bool KVPreviewView::isInteracting() const
{
    return m_drag != Drag::none || m_editingView;
}

// Drawing ------------------------------------------------------------------------------------------

void KVPreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recalculateBackgroundRectWithNeedsUpdateGraphics(false);
}

void KVPreviewView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fillColor);
    // A missing photo shows only the fill colour, with no graphics.
    if (m_isMissing)
        return;
    if (!m_backgroundImage.isNull()) {
        // The photo scaled once to the frame's device pixels, then copied on every repaint.
        const double ratio = devicePixelRatioF();
        const QSize device = frameDeviceSize(m_backgroundRect.size(), ratio);
        // Rescaled only when the device size, the ratio or the source image changes. Example: a
        // 400 × 300 frame at ratio 2 needs 800 × 600, and a decoded image that is already 800 ×
        // 600 is used without scaling.
        if (m_shownBackground.size() != device || m_shownBackground.devicePixelRatio() != ratio
            || m_shownBackgroundKey != m_backgroundImage.cacheKey()) {
            // A photo decoded for this frame is used as it is.
            m_shownBackground = device.isEmpty() ? QImage()
                : m_backgroundImage.size() == device
                ? m_backgroundImage
                : m_backgroundImage.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_shownBackground.setDevicePixelRatio(ratio);
            m_shownBackgroundKey = m_backgroundImage.cacheKey();
        }
        // The origin is snapped to a device pixel: x = 100.25 at ratio 2 gives round(200.5) / 2 =
        // 100.5.
        painter.drawImage(QPointF(std::round(m_backgroundRect.x() * ratio) / ratio,
                              std::round(m_backgroundRect.y() * ratio) / ratio),
            m_shownBackground);
    }
    // When only part of the widget is repainted, graphics outside that region are skipped.
    const bool everything = event->region().contains(rect());
    for (qsizetype i = graphicCount() - 1; i >= 0; --i) {
        KVGraphicPrimitive *graphic = m_graphics[size_t(i)].get();
        const QRegion area = paintedRegion(*graphic);
        if (!everything && !event->region().intersects(area))
            continue;
        // Remembered for `graphicNeedsDisplay`, which repaints the old area when the graphic
        // changes.
        m_shownRegions[graphic] = area;
        const bool editing = graphic == m_editingGraphic;
        const bool selected = !editing && m_selection.contains(i);
        painter.save();
        // Graphics are clipped to the photo's frame.
        painter.setClipRect(m_backgroundRect);
        graphic->drawContentsInView(painter, editing);
        // Handles show for selected graphics other than scripts, and not while a graphic is being
        // edited.
        if (selected && !dynamic_cast<KVScript *>(graphic))
            graphic->drawHandlesInView(painter);
        painter.restore();
    }
}
