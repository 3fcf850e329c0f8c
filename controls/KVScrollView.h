#pragma once

#include "controls/KVScroller.h"

#include <QPointer>
#include <QScrollArea>

/// A scroll area whose content runs underneath its scroll bars: the bars are small KVScrollers
/// laid over the edges of the content instead of beside it.
///
/// A view made with only a vertical (or only a horizontal) bar gets only that KVScroller; the
/// other direction still scrolls with the wheel and the keys.
class KVScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit KVScrollView(
        QWidget *parent = nullptr, bool hasHorizontalScroller = false, bool hasVerticalScroller = true);

    KVScroller *horizontalScroller() const { return m_horizontal; }
    KVScroller *verticalScroller() const { return m_vertical; }

    /// Puts a KVScroller in place of each scroll bar the view has (horizontal, then vertical).
    void setScrollers();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    KVScroller *makeScroller(Qt::Orientation orientation, QScrollBar *track);
    /// Lets the content take the whole area and lays the scrollers over its edges.
    void tile();

    bool m_hasHorizontalScroller;
    bool m_hasVerticalScroller;
    QPointer<KVScroller> m_horizontal;
    QPointer<KVScroller> m_vertical;
};
