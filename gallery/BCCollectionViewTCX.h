#pragma once

#include "gallery/BCCollectionView.h"

#include <QTimer>

class BCCollectionViewTCXDelegate;

/// The grid the editor's gallery uses: it forwards mark and type-select requests to its
/// delegate, opens the item menu on a right press (or, with right-button marking on, after the
/// button was held for half a second), grows sideways in strip mode, and turns every wheel
/// motion into sideways scrolling of the strip.
class BCCollectionViewTCX : public BCCollectionView
{
    Q_OBJECT
public:
    /// Scroll distance of one wheel line, in points.
    static constexpr int lineScroll = 10;
    /// Lines scrolled per wheel notch (120 units of angle).
    static constexpr int linesPerWheelNotch = 10;

    explicit BCCollectionViewTCX(QWidget *parent = nullptr);

    bool itemMarkingWithRightMouseButton() const { return selection().itemMarkingWithRightMouseButton(); }
    void setItemMarkingWithRightMouseButton(bool on) { selection().setItemMarkingWithRightMouseButton(on); }
    bool isPopupMenuTimerPending() const { return m_timerPopupMenu.isActive(); }

    /// The cell of the item; the zero rectangle beyond the items.
    QRectF rectForViewControllerAtIndex(qint64 index) const;

    void delegateDidMarkItemAtIndexAsOriginalItemAtIndex(qint64 index, qint64 originalIndex) override;
    void delegateDidMarkItemAtIndex(qint64 index) override;
    void delegateDidUnmarkItemAtIndex(qint64 index) override;
    void delegateDidInvertMarkedItemAtIndex(qint64 index) override;
    void delegateTypeSelectWithString(const QString &string) override;

    void resizeFrameToFitContents() override;

    /// What the wheel does to the strip: the signed number of points to scroll sideways for a
    /// wheel event (positive towards the start), from its angle or, for touchpads, its pixel
    /// delta; the larger axis counts.
    static qreal horizontalScrollDistance(const QPoint &angleDelta, const QPoint &pixelDelta);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void rightMouseDown(const Press &press) override;
    void rightMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers) override;
    void rightMouseUp() override;

private:
    void popupMenuTimer();
    BCCollectionViewTCXDelegate *tcxDelegate() const;

    QTimer m_timerPopupMenu;
    Press m_popupPress;
};
