#pragma once

#include "controls/KVClickHandler.h"

#include <QColor>
#include <QLineEdit>

class QValidator;

/// The dark text box of the option panels and the preset name sheet: a box in `fillColor` with a
/// one-pixel `strokeColor` border, white text in the small system font, and an optional unit
/// (`endingString`, " px" or "%") drawn straight after a non-empty value while the field is not being
/// edited. The unit is never part of the text.
///
/// While editing, the caret is white and selected text black on pale cyan. A formatter (a validator
/// from the panels) refuses keystrokes; each refused keystroke or paste beeps once, focus changes
/// never do. A press first tells the click handler, then starts editing as usual. Main thread.
class KVTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit KVTextField(QWidget *parent = nullptr);

    QString endingString() const { return m_endingString; }
    void setEndingString(const QString &endingString);

    QColor fillColor() const { return m_fillColor; }
    QColor strokeColor() const { return m_strokeColor; }
    void setFillColor(const QColor &color);
    void setStrokeColor(const QColor &color);

    KVClickHandler *delegate() const { return m_delegate.get(); }
    void setDelegate(KVClickHandler *delegate) { m_delegate.set(delegate); }

    /// The field's typing guard (not owned); none lets everything through.
    void setFormatter(const QValidator *formatter) { setValidator(formatter); }

    /// What the field shows while not being edited: the value and its unit, or the bare value.
    QString displayedText() const;
    /// Whether the unit is drawn now (not editing, a value, a unit).
    bool showsEndingString() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_endingString;
    QColor m_fillColor;
    QColor m_strokeColor;
    KVClickHandlerLink m_delegate;
    // The line edit also refuses text the program sets, or re-checks on leaving; only a refusal of
    // the user's own typing, pasting or dropping beeps.
    bool m_userInput = false;
};
