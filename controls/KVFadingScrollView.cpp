/*
 * Fades the scroll area's edges with a mouse-transparent overlay laid over the viewport, which
 * paints a horizontal gradient in the window colour. The view keeps four stop colours, and the
 * overlay reads them and the fade share on every paint. A resize lays out at once, while a scroll
 * only queues a layout on the event loop. Each layout pass asks the delegate about both edges and
 * replaces the stops, then repaints the overlay, only when an edge's answer changed.
 */
#include "controls/KVFadingScrollView.h"

#include "controls/KVFadingScrollViewDelegate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

/// Draws the fade over the viewport: where a stop hides the content, the background colour
/// covers it; where a stop shows it, nothing is drawn. Mouse events pass through to the content.
class KVFadeOverlay : public QWidget
{
public:
    KVFadeOverlay(KVFadingScrollView *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // Clicks and wheel events pass to the content beneath. With no system background, the
        // parts the overlay leaves unpainted stay see-through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QList<QColor> stops = m_owner->gradientColors();
        // Before the first layout pass there are no stops, so nothing is drawn.
        if (stops.size() != 4)
            return;
        const qreal share = m_owner->fadePercentage();
        const qreal positions[4] = {0, share, 1 - share, 1};
        QColor cover = m_owner->palette().color(QPalette::Window);
        QLinearGradient gradient(0, 0, width(), 0);
        bool anyCover = false;
        for (int i = 0; i < 4; ++i) {
            // The cover is the inverse of the stop. A transparent stop (alpha 0) gives a fully
            // opaque cover that hides the content there, and opaqueColor (alpha 255) gives a cover
            // at alpha 0, so the content shows. With both edges fading, the cover alphas are 1, 0,
            // 0, 1 at 0, 0.07, 0.93 and 1.
            cover.setAlphaF(1.0f - stops[i].alphaF());
            anyCover = anyCover || cover.alpha() > 0;
            gradient.setColorAt(positions[i], cover);
        }
        // When every cover has alpha 0 (both edges plain), painting is skipped.
        if (!anyCover)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), gradient);
    }

private:
    KVFadingScrollView *m_owner;
};

KVFadingScrollView::KVFadingScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
}

KVFadingScrollView::~KVFadingScrollView() = default;

QList<QColor> KVFadingScrollView::initialColors(const QColor &transparent, const QColor &opaque)
{
    // The first stops have both edges fading; the first updateGradients then turns off whichever
    // edge the delegate does not want.
    return {transparent, opaque, opaque, transparent};
}

void KVFadingScrollView::updateMask()
{
    // Clearing the flag first makes a queued call from setNeedsLayout that arrives after this
    // direct call skip its pass.
    m_layoutPending = false;
    if (!m_overlay) {
        m_overlay = new KVFadeOverlay(this);
        m_colors = initialColors(transparentColor(), opaqueColor());
        m_overlay->show();
    }
    // The overlay is a child of the scroll area, a sibling of the viewport, so it takes the
    // viewport's geometry in the area's coordinates; raise keeps it stacked above the viewport.
    m_overlay->setGeometry(viewport()->geometry());
    m_overlay->raise();
    updateGradients();
}

void KVFadingScrollView::updateGradients()
{
    if (!m_overlay)
        return;
    m_overlay->setGeometry(viewport()->geometry());
    // Without a delegate both answers are false, so both edges end up plain.
    const bool leading = m_fadeDelegate && m_fadeDelegate->shouldFadeLeadingEdge();
    // A stop is replaced only when the answer and its state differ: a wanted fade on an opaque
    // stop turns transparent, and the reverse. A matching answer replaces nothing and leaves the
    // change count as it was.
    if (leading && leadingGradientIsHidden())
        animateLeadingGradientToColor(transparentColor());
    else if (!leading && !leadingGradientIsHidden())
        animateLeadingGradientToColor(opaqueColor());

    const bool trailing = m_fadeDelegate && m_fadeDelegate->shouldFadeTrailingEdge();
    if (trailing && trailingGradientIsHidden())
        animateTrailingGradientToColor(transparentColor());
    else if (!trailing && !trailingGradientIsHidden())
        animateTrailingGradientToColor(opaqueColor());
}

void KVFadingScrollView::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // Queued on the event loop, so many scroll steps in one pass cost a single layout; the flag
    // makes later calls return until the queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is checked again because a resize may already have run updateMask in
            // between.
            if (m_layoutPending)
                updateMask();
        },
        Qt::QueuedConnection);
}

bool KVFadingScrollView::leadingGradientIsHidden() const
{
    return !m_colors.isEmpty() && m_colors.first() == opaqueColor();
}

bool KVFadingScrollView::trailingGradientIsHidden() const
{
    return !m_colors.isEmpty() && m_colors.last() == opaqueColor();
}

void KVFadingScrollView::animateLeadingGradientToColor(const QColor &color)
{
    animateGradientColors(colorsArrayByReplacingObjectAtIndex(0, color));
}

void KVFadingScrollView::animateTrailingGradientToColor(const QColor &color)
{
    // With four stops the index is 3; with none it is -1, which the replacement rejects, giving
    // none.
    animateGradientColors(colorsArrayByReplacingObjectAtIndex(m_colors.size() - 1, color));
}

std::optional<QList<QColor>> KVFadingScrollView::colorsArrayByReplacingObjectAtIndex(
    qsizetype index, const QColor &color) const
{
    if (m_colors.isEmpty() || index < 0 || index >= m_colors.size())
        return std::nullopt;
    QList<QColor> colors = m_colors;
    colors[index] = color;
    return colors;
}

void KVFadingScrollView::animateGradientColors(const std::optional<QList<QColor>> &colors)
{
    // Stops are never created here, only replaced, so they come into being only in the first
    // updateMask.
    if (m_colors.isEmpty() || !colors)
        return;
    m_colors = *colors;
    ++m_changeCount;
    if (m_overlay)
        m_overlay->update();
}

void KVFadingScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A resize lays out at once rather than queued, so the overlay follows the new viewport size
    // within the same event.
    updateMask();
}

void KVFadingScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Scrolling leaves the viewport's geometry as it was but asks the delegate again, in a single
    // queued pass however many scroll steps arrive.
    setNeedsLayout();
}
