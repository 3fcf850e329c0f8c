#pragma once

#include <QLabel>

/// A one-line label for a name that may be longer than the room it gets, such as a folder's name.
/// The whole name shows when it fits; otherwise the name is cut in the middle, where an ellipsis
/// stands for what is left out, so that its start and its end stay (two names that share a long
/// start differ at the end: "… Rename] 2"), and the whole name is its tool tip. It asks for the
/// width of the whole name but takes any width down to an ellipsis, so a long name never makes
/// the window wider. `text()` is always the whole name; wrapping is not used. Main thread.
class KVElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KVElidedLabel(QWidget *parent = nullptr);

    /// The text as drawn at the label's current width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
