#include "app/KVScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

/// Windows the window manager frames and the user keeps open; menus, tool tips and pop-up lists
/// place themselves.
bool isFramedWindow(const QWidget &widget)
{
    if (!widget.isWindow())
        return false;
    switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

QScreen *screenOf(const QWidget &window)
{
    if (QScreen *screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

QWidget *widgetShownIn(const QObject *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

KVScreenFit::KVScreenFit(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

KVScreenFit::~KVScreenFit()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KVScreenFit::fitWindow(QWidget &window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame around the window, as far as it is known yet.
    const QRect frame = window.frameGeometry();
    const QMargins margins(window.geometry().left() - frame.left(), window.geometry().top() - frame.top(),
        frame.right() - window.geometry().right(), frame.bottom() - window.geometry().bottom());
    const QSize room = area.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    if (window.width() > room.width() || window.height() > room.height()) {
        // A minimum the window asks for gives way: its content squeezes instead.
        window.setMinimumSize(window.minimumSize().boundedTo(room));
        window.resize(window.size().boundedTo(room));
    }
    QRect placed = window.frameGeometry();
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    if (placed.topLeft() != window.frameGeometry().topLeft())
        window.move(placed.topLeft());
}

bool KVScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (isFramedWindow(*window)) {
            fitWindow(*window);
            m_awaitingFrame.removeAll(window);
            m_awaitingFrame.append(window);
        }
    } else if (event->type() == QEvent::Expose && !m_awaitingFrame.isEmpty() && watched->isWindowType()) {
        // The window manager has framed the window by now: its frame must fit as well.
        QWidget *window = widgetShownIn(watched);
        if (window && m_awaitingFrame.removeAll(window) > 0 && window->isVisible())
            fitWindow(*window);
    }
    return QObject::eventFilter(watched, event);
}
