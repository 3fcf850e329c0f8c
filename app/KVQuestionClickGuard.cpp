#include "app/KVQuestionClickGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isClick(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick;
}

// A click from the window system reaches the question's window first, and the window hands it to
// the button under the pointer; on the way the button takes the focus (and with it Return, as the
// question's default button) before any filter of the button sees the click. Only a click stopped
// at the window leaves the focus where it was.
bool isWithin(const QObject *watched, const QWidget &question)
{
    if (watched->isWindowType())
        return watched == question.windowHandle();
    const auto *widget = qobject_cast<const QWidget *>(watched);
    return widget && (widget == &question || question.isAncestorOf(widget));
}

} // namespace

KVQuestionClickGuard::KVQuestionClickGuard(QWidget &question)
    : QObject(&question)
    , m_question(question)
{
    // The application sees a click before the button under it does, whichever child that is.
    qApp->installEventFilter(this);
}

void KVQuestionClickGuard::install(QWidget &question)
{
    new KVQuestionClickGuard(question);
}

bool KVQuestionClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_question && event->type() == QEvent::Show)
        m_shown.start();
    if (isClick(event->type()) && isWithin(watched, m_question)
        && (!m_shown.isValid() || m_shown.elapsed() < reactionTime))
        return true;
    return QObject::eventFilter(watched, event);
}
