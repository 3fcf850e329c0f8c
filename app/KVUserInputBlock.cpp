/*
 * An application-wide event filter swallows user input while the block lives. It is installed on
 * construction and removed on destruction. The filter returns true for the types isUserInput
 * lists, which stops their delivery; every other event goes on to the default filter.
 * discardPendingInput wraps a sync in a temporary block, so queued input is dropped and not
 * delivered late. Each nested block installs its own filter.
 */
#include "app/KVUserInputBlock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace {

bool isUserInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

KVUserInputBlock::KVUserInputBlock()
{
    QCoreApplication::instance()->installEventFilter(this);
}

KVUserInputBlock::~KVUserInputBlock()
{
    // The application object may already be gone when a block is destroyed late, hence the check.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void KVUserInputBlock::discardPendingInput()
{
    // It lives only for this call, so input is swallowed just while the backlog drains.
    const KVUserInputBlock block;
    // Delivers the pending events, asks the window system for everything it still holds for us
    // (a round trip on X11), and delivers that too.
    QGuiApplication::sync();
}

bool KVUserInputBlock::eventFilter(QObject *watched, QEvent *event)
{
    return isUserInput(*event) || QObject::eventFilter(watched, event);
}
