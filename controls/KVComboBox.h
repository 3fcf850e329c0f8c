#pragma once

#include "controls/KVClickHandler.h"

#include <QComboBox>

class KVTextField;
class QValidator;

/// The font-size box: an editable combo box drawn as a dark text box with an image button at its
/// right end ("btnComboboxOption", or "btnComboboxOptionPressed" while `isActivated`). Typing never
/// completes inline and never adds the typed value to the list; the value is edited in a dark text
/// field with a white caret, whose formatter refuses keystrokes with a beep.
///
/// A press on the text or on the button first tells the click handler. The list opening and closing
/// are announced by `willPopUp()` and `willDismiss()`, and switch `isActivated` on and off; an owner
/// may also set it. Choices from the list come from `activated(int)`, typed values from the
/// editor's `editingFinished()`. The wheel changes nothing unless the box has keyboard focus. Main
/// thread.
class KVComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit KVComboBox(QWidget *parent = nullptr);

    bool isActivated() const { return m_isActivated; }
    void setIsActivated(bool activated);

    static QColor textPartStrokeColor();
    static QColor textPartFillColor();

    KVClickHandler *delegate() const { return m_delegate.get(); }
    void setDelegate(KVClickHandler *delegate);

    /// The typing guard of the value (not owned).
    void setFormatter(const QValidator *formatter);
    KVTextField *textField() const { return m_textField; }

    /// The text part (the frame less 11 points at the right) and the button image's rectangle.
    QRectF textPartRect() const;
    QRectF buttonImageRect() const;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void willPopUp();
    void willDismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    KVTextField *m_textField;
    bool m_isActivated = false;
    KVClickHandlerLink m_delegate;
};
