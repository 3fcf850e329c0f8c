/*
 * Gives a splitter 1-wide dividers painted in dividerColor through a private handle class, keeps
 * panes from collapsing, and can freeze the dividers: applyFixedDividers sets each handle's
 * enabled state and cursor, and runs again whenever a child is added or polished so later handles
 * follow the setting.
 */
#include "controls/KVSplitView.h"

#include <QChildEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace {

/// A divider filled with the split view's divider colour.
class KVSplitViewHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KVSplitView::dividerColor());
    }
};

} // namespace

KVSplitView::KVSplitView(QWidget *parent)
    : KVSplitView(Qt::Horizontal, parent)
{ }

KVSplitView::KVSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

QColor KVSplitView::dividerColor()
{
    return QColor::fromRgbF(20 / 255.0, 20 / 255.0, 20 / 255.0, 1.0);
}

void KVSplitView::setDividersFixed(bool fixed)
{
    m_dividersFixed = fixed;
    applyFixedDividers();
}

QSplitterHandle *KVSplitView::createHandle()
{
    return new KVSplitViewHandle(orientation(), this);
}

void KVSplitView::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    // Handles are created as panes are inserted; reapplying here brings new ones in line with
    // m_dividersFixed.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        applyFixedDividers();
}

void KVSplitView::applyFixedDividers()
{
    for (int i = 0; i < count(); ++i) {
        if (QSplitterHandle *divider = handle(i)) {
            divider->setEnabled(!m_dividersFixed);
            // Fixed dividers show the plain arrow; movable ones show the resize cursor for the
            // split's direction.
            divider->setCursor(m_dividersFixed
                    ? Qt::ArrowCursor
                    : (orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor));
        }
    }
}
