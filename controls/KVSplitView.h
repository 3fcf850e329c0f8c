#pragma once

#include <QColor>
#include <QSplitter>

/// The split view of the editor and of the processing and success screens: its dividers are drawn
/// in one dark colour. A screen whose layout is fixed makes the dividers immovable.
class KVSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit KVSplitView(QWidget *parent = nullptr);
    explicit KVSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

    /// The colour of the dividers: sRGB (20, 20, 20).
    static QColor dividerColor();

    /// With `fixed`, no divider reacts to the mouse, now or for panes added later.
    void setDividersFixed(bool fixed);
    bool dividersFixed() const { return m_dividersFixed; }

protected:
    QSplitterHandle *createHandle() override;
    void childEvent(QChildEvent *event) override;

private:
    void applyFixedDividers();

    bool m_dividersFixed = false;
};
