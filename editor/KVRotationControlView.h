#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <optional>

class KVRotationControlDelegate;

/// The dial with which the user sets the angle of a script watermark, which has no handles on the
/// canvas: a circle with a line from the centre to a handle on the rim. 0 degrees puts the handle
/// at the left end of the horizontal diameter, 90 at the top, 180 at the right end, 270 at the
/// bottom: the angle grows clockwise on screen, as on the canvas. Dragging the handle sets the
/// angle, shows it next to the cursor and tells the delegate after every step; a press elsewhere
/// in the control tells the delegate that the user clicked outside the handle.
///
/// The delegate is held by a plain pointer; its owner clears it before going away. Main thread.
class KVRotationControlView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double circleRadius = 100;

    explicit KVRotationControlView(QWidget *parent = nullptr);

    KVRotationControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(KVRotationControlDelegate *delegate) { m_delegate = delegate; }
    static QColor strokeColor();

    /// Degrees; setting it redraws the control.
    double rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(double degrees);
    bool isUserInteractionInProgress() const { return m_interacting; }

    /// Where the handle of `degrees` lies, in the control's coordinates.
    QPointF handleCentre(double degrees) const;
    /// The angle in [0, 360) pointing from `centre` towards `point` (y grows downwards); none at
    /// the centre itself.
    static std::optional<double> angleAtPoint(const QPointF &centre, const QPointF &point);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawCursorToolTipIfNeeded(QPainter &painter) const;

    KVRotationControlDelegate *m_delegate = nullptr;
    double m_rotationAngle = 0;
    bool m_interacting = false;
    QPointF m_tooltipOrigin;
};
