#pragma once

#include <QColor>
#include <QList>
#include <QScrollArea>

#include <optional>

class KVFadingScrollViewDelegate;
class KVFadeOverlay;

/// A scroll area whose content fades out over the leading and trailing 7 % of its width, each
/// edge switched on and off by a fade delegate.
///
/// The fade is described by a horizontal gradient of four stops at 0, 0.07, 0.93 and 1: the
/// first stop is the leading edge, the last the trailing edge, the two middle ones always
/// `opaqueColor`. An edge fades while its stop is `transparentColor` and is plain while its stop
/// is `opaqueColor`. The gradient is drawn over the content in the area's background colour
/// (the window role of its palette), so the content runs out into the background behind it.
///
/// The gradient exists from the first layout pass (the first resize or `updateMask()`); every
/// pass asks the delegate again and changes only the edges whose answer changed.
class KVFadingScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit KVFadingScrollView(QWidget *parent = nullptr);
    ~KVFadingScrollView() override;

    /// Non-owning; none means neither edge fades.
    KVFadingScrollViewDelegate *fadeDelegate() const { return m_fadeDelegate; }
    void setFadeDelegate(KVFadingScrollViewDelegate *delegate) { m_fadeDelegate = delegate; }

    float fadePercentage() const { return 0.07f; }
    QColor transparentColor() const { return QColor(0, 0, 0, 0); }
    QColor opaqueColor() const { return QColor(41, 41, 41, 255); }

    /// The four stop colours, leading edge first; empty before the first layout pass.
    QList<QColor> gradientColors() const { return m_colors; }
    bool hasGradient() const { return !m_colors.isEmpty(); }

    /// Lays the mask over the whole area (creating it the first time), then `updateGradients()`.
    void updateMask();
    /// Asks the delegate for both edges and changes the stops whose state differs.
    void updateGradients();
    /// Runs `updateMask()` once on the next pass of the event loop, however often it is asked.
    void setNeedsLayout();

    bool leadingGradientIsHidden() const;
    bool trailingGradientIsHidden() const;
    void animateLeadingGradientToColor(const QColor &color);
    void animateTrailingGradientToColor(const QColor &color);
    /// A copy of the stops with one replaced; none without stops or for an index beyond them.
    std::optional<QList<QColor>> colorsArrayByReplacingObjectAtIndex(
        qsizetype index, const QColor &color) const;
    /// Replaces the stops at once (none leaves them) and redraws the fade.
    void animateGradientColors(const std::optional<QList<QColor>> &colors);

    /// How many times the stops were replaced; lets callers see that an unchanged answer costs
    /// nothing.
    int gradientChangeCount() const { return m_changeCount; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static QList<QColor> initialColors(const QColor &transparent, const QColor &opaque);

    KVFadingScrollViewDelegate *m_fadeDelegate = nullptr;
    KVFadeOverlay *m_overlay = nullptr;
    QList<QColor> m_colors;
    int m_changeCount = 0;
    bool m_layoutPending = false;
};
