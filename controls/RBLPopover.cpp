/*
 * Shows a content widget inside a background child of the anchor's window. Placement is computed
 * in RBLPopoverGeometry's y-up space and mirrored into widget coordinates. showRelativeToRect
 * creates or reuses the background view, reparents and sizes the content, and optionally fades in.
 * close optionally fades out, then finishClosing hides the view, returns the focus and restores
 * the content's size. For transient and semitransient behaviour, an application-wide event filter,
 * installed on show and removed on close, watches mouse and window-state events to close it. The
 * background view is reused while the window stays the same and recreated for a new one.
 */
#include "controls/RBLPopover.h"

#include "platform/WindowCompositing.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWindowStateChangeEvent>

namespace {

/// Rectangles between widget coordinates (y down) and the y-up space of a box of height `height`.
QRectF flipped(const QRectF &rect, qreal height)
{
    // The formula works both ways: with height 100, a rectangle at y 10, 20 high, maps to y 70 and
    // back.
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace

// ---- background view ----------------------------------------------------------------------------

RBLPopoverBackgroundView::RBLPopoverBackgroundView(QWidget *parent)
    : QWidget(parent)
{
    // Leaves the area outside the rounded shape and arrow unpainted, so the window shows through
    // there.
    setAttribute(Qt::WA_TranslucentBackground);
    // The view must be able to take the keyboard focus to receive Escape.
    setFocusPolicy(Qt::StrongFocus);
}

void RBLPopoverBackgroundView::setPopoverEdge(unsigned edge)
{
    if (m_popoverEdge == edge)
        return;
    m_popoverEdge = edge;
    update();
}

void RBLPopoverBackgroundView::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void RBLPopoverBackgroundView::setFillsTranslucently(bool translucent)
{
    if (m_fillsTranslucently == translucent)
        return;
    m_fillsTranslucently = translucent;
    update();
}

void RBLPopoverBackgroundView::setArrowSize(QSizeF size)
{
    if (m_arrowSize == size)
        return;
    m_arrowSize = size;
    update();
}

void RBLPopoverBackgroundView::setPopoverOrigin(const QRectF &origin)
{
    if (m_popoverOrigin == origin)
        return;
    m_popoverOrigin = origin;
    update();
}

QPainterPath RBLPopoverBackgroundView::shapePath() const
{
    const QRectF bounds(0, 0, width(), height());
    const QPainterPath upPath =
        RBLPopoverGeometry::popoverPath(m_popoverEdge, bounds, m_popoverOrigin, m_arrowSize);
    // Mirrors y to height − y, turning the y-up path into widget coordinates.
    return QTransform(1, 0, 0, -1, 0, height()).map(upPath);
}

QRect RBLPopoverBackgroundView::contentFrame() const
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF up =
        RBLPopoverGeometry::contentViewFrameForBackgroundFrame(bounds, m_popoverEdge, m_arrowSize);
    return flipped(up, height()).toRect();
}

void RBLPopoverBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = shapePath();
    // A soft shadow under the shape, then the shape itself.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // Painted first and 1.5 pixels lower, so only a thin translucent band shows below the shape.
    painter.drawPath(shape.translated(0, 1.5));
    QColor fill = m_fillColor;
    // Forced opaque where the platform does not compose windows.
    if (!m_fillsTranslucently)
        fill.setAlpha(255);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    painter.drawPath(shape);
}

void RBLPopoverBackgroundView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed here and does not reach the parent.
        Q_EMIT escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RBLPopoverBackgroundView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shape depends on the size, so it is repainted.
    update();
}

// ---- popover ------------------------------------------------------------------------------------

RBLPopover::RBLPopover(QWidget *contentViewController, QObject *parent)
    : QObject(parent)
{
    setContentViewController(contentViewController);
}

RBLPopover::~RBLPopover()
{
    // The filter is removed first, so no event is checked while the views are being deleted.
    removeEventMonitors();
    if (m_fade)
        m_fade->stop();
    // The content goes with the background view, or alone when it never showed.
    if (m_backgroundView)
        delete m_backgroundView.data();
    // Only content that was never parented is deleted here.
    if (m_content && !m_content->parent())
        delete m_content.data();
}

void RBLPopover::setContentViewController(QWidget *content)
{
    if (m_content == content)
        return;
    // The old content is deleted when it has no parent or sits in the background view; content
    // with another parent is left to it.
    if (m_content && (!m_content->parent() || m_content->parent() == m_backgroundView))
        delete m_content.data();
    m_content = content;
    if (m_content && m_backgroundView) {
        m_content->setParent(m_backgroundView);
        m_content->lower();
    }
}

QColor RBLPopover::fillColor() const
{
    return m_fillColor;
}

void RBLPopover::setFillColor(const QColor &color)
{
    m_fillColor = color;
    // A view created later takes the stored value in ensureBackgroundView.
    if (m_backgroundView)
        m_backgroundView->setFillColor(color);
}

QSizeF RBLPopover::arrowSize() const
{
    return m_arrowSize;
}

void RBLPopover::setArrowSize(QSizeF size)
{
    m_arrowSize = size;
    if (m_backgroundView)
        m_backgroundView->setArrowSize(size);
}

bool RBLPopover::isShown() const
{
    // A popover fading out counts as not shown, so a second close does nothing and a show takes it
    // over.
    return m_backgroundView && m_backgroundView->isVisible() && !m_closing;
}

RBLPopoverBackgroundView *RBLPopover::ensureBackgroundView(QWidget *window)
{
    if (m_backgroundView && m_backgroundView->parentWidget() != window) {
        // The content is detached first, so deleting the old view does not delete it.
        if (m_content)
            m_content->setParent(nullptr);
        delete m_backgroundView.data();
    }
    if (!m_backgroundView) {
        m_backgroundView = new RBLPopoverBackgroundView(window);
        m_backgroundView->hide();
        m_backgroundView->setFillColor(m_fillColor);
        m_backgroundView->setArrowSize(m_arrowSize);
        connect(m_backgroundView, &RBLPopoverBackgroundView::escapePressed, this, &RBLPopover::close);
    }
    return m_backgroundView;
}

void RBLPopover::showRelativeToRect(const QRectF &rect, QWidget *view, RBLPopoverGeometry::Edge preferredEdge)
{
    if (!m_content || !view)
        return;
    QWidget *window = view->window();
    const qreal windowHeight = window->height();
    // With a window 400 high, an anchor at y 50 that is 20 high becomes y 330 in y-up space.
    const QRectF anchorRect = rect.isEmpty() ? QRectF(view->rect()) : rect;
    const QRectF anchorInWindow(
        QPointF(view->mapTo(window, anchorRect.topLeft().toPoint())), anchorRect.size());
    const QRectF anchor = flipped(anchorInWindow, windowHeight);

    // Kept so finishClosing can give the content back its size after the content frame resized it.
    m_originalViewSize = m_content->size();
    const QSizeF content = contentSize.isEmpty() ? QSizeF(m_content->size()) : contentSize;
    const RBLPopoverGeometry::Placement placement = RBLPopoverGeometry::place(anchor, content, preferredEdge,
        anchorPoint, m_arrowSize, QRectF(0, 0, window->width(), windowHeight));
    // toAlignedRect rounds outwards, so the frame covers the fractional placement.
    const QRect frame = flipped(placement.frame, windowHeight).toAlignedRect();

    // The effect is put back to full opacity, so the reused view is not left half faded.
    if (m_fade) {
        // A show while a fade-out runs wins over it.
        m_fade->stop();
        m_closing = false;
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_backgroundView->graphicsEffect()))
            effect->setOpacity(1);
    }
    // Same window and same edge: the view is only moved, with no blocks called and no monitors
    // reinstalled.
    if (isShown() && m_backgroundView->parentWidget() == window) {
        if (m_backgroundView->popoverEdge() == placement.edge) {
            m_backgroundView->setGeometry(frame);
            // The anchor relative to the frame: a frame at (100, 200) and an anchor at (120, 180)
            // give (20, −20).
            m_backgroundView->setPopoverOrigin(anchor.translated(-placement.frame.topLeft()));
            m_content->setGeometry(m_backgroundView->contentFrame());
            return;
        }
        // A change of edge hides the view and takes the full show path, so the blocks run again.
        m_backgroundView->hide();
    }

    if (willShowBlock)
        willShowBlock(this);
    RBLPopoverBackgroundView *background = ensureBackgroundView(window);
    m_focusBeforeShow = QApplication::focusWidget();
    // With applicationDefined nothing is watched, and only close() or Escape closes the popover.
    if (behavior != applicationDefined)
        installEventMonitors(window);

    background->setFillsTranslucently(platform::windowCompositing::isActive());
    background->setPopoverEdge(placement.edge);
    background->setGeometry(frame);
    background->setPopoverOrigin(anchor.translated(-placement.frame.topLeft()));
    m_content->setParent(background);
    m_content->setGeometry(background->contentFrame());
    m_content->show();
    m_content->lower();
    // The content never paints outside the rounded shape.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(m_content->rect()), 4, 4);
    // Rounded corners of radius 4.
    m_content->setMask(QRegion(corners.toFillPolygon().toPolygon()));

    // Raised above the window's other children, so the popover is drawn over them.
    background->raise();
    background->show();
    if (canBecomeKey)
        background->setFocus(Qt::PopupFocusReason);

    if (animates && fadeDuration > 0) {
        auto *effect = new QGraphicsOpacityEffect(background);
        effect->setOpacity(0);
        background->setGraphicsEffect(effect);
        m_fade = new QPropertyAnimation(effect, "opacity", this);
        // fadeDuration is in seconds: 0.3 gives 300 ms.
        m_fade->setDuration(int(fadeDuration * 1000));
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            // Removing the effect lets the view paint without it once the fade-in is done.
            if (m_backgroundView)
                m_backgroundView->setGraphicsEffect(nullptr);
            if (didShowBlock)
                didShowBlock(this);
        });
        m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (didShowBlock) {
        didShowBlock(this);
    }
}

void RBLPopover::close()
{
    // Bails out when nothing is shown, so the close blocks run once per close.
    if (!isShown())
        return;
    // Monitors go first, so no event during the fade-out closes again.
    removeEventMonitors();
    if (willCloseBlock)
        willCloseBlock(this);
    if (!animates || fadeDuration <= 0) {
        finishClosing();
        return;
    }
    m_closing = true;
    auto *effect = new QGraphicsOpacityEffect(m_backgroundView);
    m_backgroundView->setGraphicsEffect(effect);
    m_fade = new QPropertyAnimation(effect, "opacity", this);
    m_fade->setDuration(int(fadeDuration * 1000));
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &RBLPopover::finishClosing);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RBLPopover::finishClosing()
{
    m_closing = false;
    if (m_backgroundView) {
        // Checked before hide, because hiding moves the focus elsewhere.
        const bool heldFocus = m_backgroundView->isAncestorOf(QApplication::focusWidget())
            || QApplication::focusWidget() == m_backgroundView;
        m_backgroundView->hide();
        // Removed so a later show without animation is not left at zero opacity.
        m_backgroundView->setGraphicsEffect(nullptr);
        if (heldFocus)
            restoreFocus();
    }
    if (didCloseBlock)
        didCloseBlock(this);
    if (m_content && m_originalViewSize.isValid())
        m_content->resize(m_originalViewSize.toSize());
}

void RBLPopover::restoreFocus()
{
    // Hiding a focused popover hands the focus to the next widget in the window's chain, which
    // would light up a control the user never went to.
    QWidget *before = m_focusBeforeShow;
    // Cleared so the saved widget is used once.
    m_focusBeforeShow = nullptr;
    // A hidden or disabled widget cannot take the focus; then any focus left in the popover's
    // window is cleared instead.
    if (before && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::PopupFocusReason);
        return;
    }
    QWidget *window = m_backgroundView ? m_backgroundView->parentWidget() : nullptr;
    if (QWidget *stray = QApplication::focusWidget(); stray && window && window->isAncestorOf(stray))
        stray->clearFocus();
}

void RBLPopover::installEventMonitors(QWidget *window)
{
    // Clearing first means a second show leaves one filter and one connection.
    removeEventMonitors();
    qApp->installEventFilter(this);
    m_window = window;
    m_monitoring = true;
    if (behavior == transient) {
        m_applicationState = connect(
            qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                // behavior is checked again because it can change after the connection is made.
                if (state != Qt::ApplicationActive && behavior == transient)
                    close();
            });
    }
}

void RBLPopover::removeEventMonitors()
{
    // At shutdown qApp can already be null.
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
    m_monitoring = false;
    disconnect(m_applicationState);
    m_window = nullptr;
}

bool RBLPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (m_monitoring)
        closeCheck(watched, event);
    // Events are only watched, never consumed.
    return false;
}

void RBLPopover::closeCheck(QObject *watched, QEvent *event)
{
    if (!m_backgroundView || !watched->isWidgetType())
        return;
    auto *target = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::WindowStateChange && target == m_window) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // The XOR keeps the bits that changed: Maximized turning into Maximized plus FullScreen
        // leaves FullScreen, which closes.
        if ((change->oldState() ^ m_window->windowState()) & Qt::WindowFullScreen) {
            // Full-screen changes close at once, without a fade.
            const bool oldAnimates = animates;
            // Turning animation off makes close finish at once; the setting is restored
            // afterwards.
            animates = false;
            close();
            animates = oldAnimates;
        }
        return;
    }
    const QEvent::Type watchedType =
        behavior == transient ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    if (event->type() != watchedType)
        return;
    // An event nobody accepts travels up to the parents; judge it once, by the widget it hit.
    const auto *input = static_cast<const QInputEvent *>(event);
    // A propagating event keeps its object as it goes to each parent, so the pointer and timestamp
    // pair lets only the first, deepest widget be judged.
    if (event == m_lastChecked && input->timestamp() == m_lastCheckedTime)
        return;
    m_lastChecked = event;
    m_lastCheckedTime = input->timestamp();
    const bool insidePopover = target == m_backgroundView || m_backgroundView->isAncestorOf(target);
    if (insidePopover)
        return;
    // Semitransient closes only for clicks in its own window; transient closes for clicks
    // anywhere.
    if (behavior == transient || target->window() == m_window)
        close();
}
