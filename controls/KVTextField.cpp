/*
 * A QLineEdit that paints its own filled and stroked box. While it is unfocused, holds a value and
 * has a unit, it also draws the value with the unit itself and skips the line edit's own painting.
 * A scoped flag is set only while user key, input-method, drop, context-menu and mouse-release
 * events are handled, so the inputRejected handler beeps only for refusals of the user's own
 * input. A press reaches the click handler link before the line edit sees it.
 */
#include "controls/KVTextField.h"

#include "controls/KVBeep.h"
#include "controls/KVControlStyle.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace {
// The small system font of the option panels.
constexpr int fieldFontSize = 11;
// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int lineEditMargin = 2;
} // namespace

KVTextField::KVTextField(QWidget *parent)
    : QLineEdit(parent)
    , m_fillColor(KVControlStyle::grey(43))
    , m_strokeColor(KVControlStyle::grey(30))
{
    setFrame(false);
    setFont(KVControlStyle::systemFont(fieldFontSize));
    // These 2-pixel side margins are taken off again in paintEvent, so the drawn unit text starts
    // where the line edit's own text would.
    setTextMargins(2, 0, 2, 0);
    KVControlStyle::applyEditingPalette(this);
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // inputRejected also fires for text the program sets, which must stay silent.
        if (m_userInput)
            KVBeep::beep();
    });
}

void KVTextField::setEndingString(const QString &endingString)
{
    m_endingString = endingString;
    update();
}

void KVTextField::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void KVTextField::setStrokeColor(const QColor &color)
{
    m_strokeColor = color;
    update();
}

bool KVTextField::showsEndingString() const
{
    // With focus the bare text is edited, so the unit is hidden; an empty value shows no unit even
    // when one is set.
    return !hasFocus() && !text().isEmpty() && !m_endingString.isEmpty();
}

QString KVTextField::displayedText() const
{
    return showsEndingString() ? text() + m_endingString : text();
}

void KVTextField::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so it is gone before QLineEdit::paintEvent opens
        // another painter on the same widget.
        QPainter painter(this);
        // The half-pixel inset puts the 1-pixel stroke on pixel centres, so it is crisp and lies
        // wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillRect(box, isEnabled() ? m_fillColor : m_fillColor.darker(115));
        painter.setPen(QPen(m_strokeColor, 1.0));
        painter.drawRect(box);
        if (showsEndingString()) {
            QStyleOptionFrame option;
            initStyleOption(&option);
            const QMargins margins = textMargins();
            // The same rectangle the line edit draws its text in: the contents rectangle, minus
            // the text margins, minus its fixed inner margin; a 100-pixel-wide contents rectangle
            // leaves 100 − 4 − 4 = 92.
            QRect textRect = style()
                                 ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                 .marginsRemoved(margins)
                                 .adjusted(lineEditMargin, 0, -lineEditMargin, 0);
            painter.setFont(KVControlStyle::systemFont(fieldFontSize));
            painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110));
            painter.drawText(textRect,
                int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                displayedText());
            // Returning here leaves the line edit's own text undrawn, so the value is not painted
            // twice.
            return;
        }
    }
    QLineEdit::paintEvent(event);
}

void KVTextField::mousePressEvent(QMouseEvent *event)
{
    // The handler is told before the base class starts editing.
    m_delegate.notify(this);
    QLineEdit::mousePressEvent(event);
}

namespace {
/// Marks the handling of one user input event.
class UserInput
{
public:
    // Remembers the flag's previous value and restores it on destruction, so a nested handled
    // event does not clear the flag before the outer one ends.
    explicit UserInput(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~UserInput() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};
} // namespace

void KVTextField::keyPressEvent(QKeyEvent *event)
{
    UserInput input(m_userInput);
    QLineEdit::keyPressEvent(event);
}

void KVTextField::inputMethodEvent(QInputMethodEvent *event)
{
    UserInput input(m_userInput);
    QLineEdit::inputMethodEvent(event);
}

void KVTextField::dropEvent(QDropEvent *event)
{
    UserInput input(m_userInput);
    QLineEdit::dropEvent(event);
}

void KVTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // Edits chosen from the line edit's context menu happen while this handler runs, so their
    // refusals beep too.
    UserInput input(m_userInput);
    QLineEdit::contextMenuEvent(event);
}

void KVTextField::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click pastes the selection.
    UserInput input(m_userInput);
    QLineEdit::mouseReleaseEvent(event);
}
