/*
 * Lays thin KVScrollers over a scroll area's hidden bars: makeScroller ties each scroller to its
 * hidden bar in both directions, and tile places the scrollers on the content's right and bottom
 * edges whenever the area resizes or the viewport resizes or asks for layout.
 */
#include "controls/KVScrollView.h"

#include "controls/KVScroller.h"

#include <QEvent>
#include <QScrollBar>

KVScrollView::KVScrollView(QWidget *parent, bool hasHorizontalScroller, bool hasVerticalScroller)
    : QScrollArea(parent)
    , m_hasHorizontalScroller(hasHorizontalScroller)
    , m_hasVerticalScroller(hasVerticalScroller)
{
    setFrameShape(QFrame::NoFrame);
    // The area's own bars stay hidden (they would take room beside the content); they still
    // hold the scroll position, which the overlaid scrollers mirror.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScrollers();
}

KVScroller *KVScrollView::makeScroller(Qt::Orientation orientation, QScrollBar *track)
{
    auto *scroller = new KVScroller(orientation, this);
    scroller->setFocusPolicy(Qt::NoFocus);
    // Copies the hidden bar's range, steps and value, and hides the scroller when there is nothing
    // to scroll.
    auto mirror = [scroller, track] {
        scroller->setRange(track->minimum(), track->maximum());
        scroller->setPageStep(track->pageStep());
        scroller->setSingleStep(track->singleStep());
        scroller->setValue(track->value());
        scroller->setVisible(track->maximum() > track->minimum());
    };
    connect(track, &QScrollBar::rangeChanged, scroller, mirror);
    // The two-way value link does not loop, since QAbstractSlider emits valueChanged only when the
    // value actually changes.
    connect(track, &QScrollBar::valueChanged, scroller, &QScrollBar::setValue);
    connect(scroller, &QScrollBar::valueChanged, track, &QScrollBar::setValue);
    // Run once now so the scroller starts in step with the bar, and again on every range change.
    mirror();
    return scroller;
}

void KVScrollView::setScrollers()
{
    // The null checks keep repeated calls from adding a second scroller; each call still lays them
    // out again.
    if (m_hasHorizontalScroller && !m_horizontal)
        m_horizontal = makeScroller(Qt::Horizontal, horizontalScrollBar());
    if (m_hasVerticalScroller && !m_vertical)
        m_vertical = makeScroller(Qt::Vertical, verticalScrollBar());
    tile();
}

void KVScrollView::tile()
{
    const QRect area = contentsRect();
    const int thickness = KVScroller::smallThickness;
    if (m_vertical) {
        m_vertical->setGeometry(area.right() + 1 - thickness, area.top(), thickness, area.height());
        m_vertical->raise();
    }
    if (m_horizontal) {
        // The horizontal scroller stops short of a visible vertical one so the two do not overlap
        // in the corner: in a 300×200 area with thickness 11, the vertical one runs from x 289 at
        // full height and the horizontal one sits at y 189 with width 289.
        const int reserve = m_vertical && m_vertical->isVisible() ? thickness : 0;
        m_horizontal->setGeometry(
            area.left(), area.bottom() + 1 - thickness, area.width() - reserve, thickness);
        m_horizontal->raise();
    }
}

void KVScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    tile();
}

bool KVScrollView::viewportEvent(QEvent *event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        tile();
    return handled;
}
