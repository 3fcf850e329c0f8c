#pragma once

#include <QColor>
#include <QComboBox>

/// The editor's preset chooser: a borderless pop-up that shows only the chosen preset's name,
/// right-aligned in blue with a thin chevron at its right end, shortened in the middle when too long
/// and without its line feeds. While `isItalic` (the settings were changed since the preset was
/// applied or saved) the name is drawn in italics. The shell fills the list; choices come from
/// `activated(int)`. The wheel changes nothing unless the pop-up has keyboard focus. Main thread.
class KVPresetPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit KVPresetPopUpButton(QWidget *parent = nullptr);

    bool isItalic() const { return m_isItalic; }
    /// A different value redraws the button; the same value does nothing.
    void setIsItalic(bool italic);

    static QColor color();

    /// The name as drawn: line feeds removed.
    QString displayedTitle() const;
    /// The rectangle the title is drawn in, and the chevron's three points.
    QRectF titleRect(qreal textHeight) const;
    QPolygonF chevron() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void willPopUp();

public:
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRectF insetFrame() const;

    bool m_isItalic = false;
};
