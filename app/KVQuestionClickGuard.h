#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

/// Keeps a question's buttons from taking a mouse click in the first moments it is on screen.
///
/// One question often follows another at the same place (stop and quit?, then save the changes?),
/// and when the first is answered quickly the second can appear under the pointer before the
/// user's second click, a double-click or an impatient one, meant for the first. No one can read a
/// question and answer it within `reactionTime`; a click that early was aimed at what was there
/// before. Such a click does nothing at all: it presses no button and moves no focus, so Return
/// still answers with the question's default button. Keys are left alone: Return, Escape and Tab
/// act deliberately and are never mistaken.
///
/// Install it on the question before it is shown; the question owns it. Main thread only.
class KVQuestionClickGuard : public QObject
{
    Q_OBJECT
public:
    /// How long after the question appears its clicks are ignored.
    static constexpr int reactionTime = 400;

    static void install(QWidget &question);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KVQuestionClickGuard(QWidget &question);

    QWidget &m_question;
    QElapsedTimer m_shown;
};
