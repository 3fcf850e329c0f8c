#pragma once

#include "controls/RBLPopoverGeometry.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPropertyAnimation;
class RBLPopoverBackgroundView;

/// A small panel with an arrow, shown next to a rectangle of an anchor widget and pointing at it. The
/// watermark panels open their type list in it.
///
/// The popover lies over the anchor's window, on the side where it fits (the preferred edge first,
/// then the others, else pushed inside the window). It closes on `close()`, on Escape, and with
/// behaviour 1 (`transient`) on a mouse press anywhere outside it, when the application is switched
/// away from, or when the window enters or leaves full screen; with behaviour 2
/// (`semitransient`) on a mouse release over its own window outside it, and on full-screen changes.
/// Shown without content it does nothing. It owns its content; destroying it removes every event
/// filter and connection it made and hides it without calling its blocks. Main thread.
class RBLPopover : public QObject
{
    Q_OBJECT
public:
    enum Behavior : unsigned { applicationDefined = 0, transient = 1, semitransient = 2 };
    using Block = std::function<void(RBLPopover *)>;

    explicit RBLPopover(QWidget *contentViewController = nullptr, QObject *parent = nullptr);
    ~RBLPopover() override;

    QWidget *contentViewController() const { return m_content; }
    /// Takes `content` (the popover owns it from now on).
    void setContentViewController(QWidget *content);
    RBLPopoverBackgroundView *backgroundView() const { return m_backgroundView; }

    bool animates = true;
    bool canBecomeKey = false;
    unsigned behavior = applicationDefined;
    double fadeDuration = 0.3;
    QSizeF contentSize; ///< empty: the content's own size
    QPointF anchorPoint {0.5, 0.5};
    Block willShowBlock, didShowBlock, willCloseBlock, didCloseBlock;

    /// The fill and the arrow of the shape (white and 35 × 17 unless set).
    QColor fillColor() const;
    void setFillColor(const QColor &color);
    QSizeF arrowSize() const;
    void setArrowSize(QSizeF size);

    /// Shows the popover next to `rect` (in `view`'s coordinates; an empty rectangle means all of
    /// `view`), on `preferredEdge` (y-up edges: minY is below the rectangle, maxY above) or the
    /// side where it fits. Showing again while shown on the same side only moves and resizes it.
    void showRelativeToRect(const QRectF &rect, QWidget *view, RBLPopoverGeometry::Edge preferredEdge);
    bool isShown() const;
    void close();
    void performClose() { close(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installEventMonitors(QWidget *window);
    void removeEventMonitors();
    void closeCheck(QObject *watched, QEvent *event);
    void finishClosing();
    void restoreFocus();
    RBLPopoverBackgroundView *ensureBackgroundView(QWidget *window);

    QPointer<QWidget> m_content;
    QPointer<RBLPopoverBackgroundView> m_backgroundView;
    QPointer<QWidget> m_window;
    QPointer<QPropertyAnimation> m_fade;
    QPointer<QWidget> m_focusBeforeShow; // gets the keyboard focus back when the popover closes
    QSizeF m_originalViewSize;
    QColor m_fillColor = Qt::white;
    QSizeF m_arrowSize {35, 17};
    bool m_monitoring = false;
    bool m_closing = false;
    QMetaObject::Connection m_applicationState;
    const QEvent *m_lastChecked = nullptr;
    quint64 m_lastCheckedTime = 0;
};

/// The popover's face: fills its shape (a rounded rectangle with the arrow) and clips the content to
/// it. Geometry is kept in the y-up space of `RBLPopoverGeometry`, converted when painting.
class RBLPopoverBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit RBLPopoverBackgroundView(QWidget *parent = nullptr);

    unsigned popoverEdge() const { return m_popoverEdge; }
    void setPopoverEdge(unsigned edge);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    /// Whether a translucent fill is painted translucent. Only where windows are composed does it
    /// read as glass; elsewhere the controls under the shape show through as clutter, so the
    /// popover paints its fill opaque there (it asks each time it opens).
    bool fillsTranslucently() const { return m_fillsTranslucently; }
    void setFillsTranslucently(bool translucent);
    QSizeF arrowSize() const { return m_arrowSize; }
    void setArrowSize(QSizeF size);
    /// The anchor rectangle in this view's y-up coordinates.
    QRectF popoverOrigin() const { return m_popoverOrigin; }
    void setPopoverOrigin(const QRectF &origin);

    /// The shape in widget coordinates (y down).
    QPainterPath shapePath() const;
    /// The content's frame in widget coordinates.
    QRect contentFrame() const;

Q_SIGNALS:
    void escapePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    unsigned m_popoverEdge = RBLPopoverGeometry::minX;
    QColor m_fillColor = Qt::white;
    bool m_fillsTranslucently = true;
    QSizeF m_arrowSize {35, 17};
    QRectF m_popoverOrigin;
};
