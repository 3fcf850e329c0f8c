/*
 * Ties work to the thread that owns the QCoreApplication object, either by queuing it there or by
 * checking the current thread against it.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtDebug>

namespace platform::mainThread {

void post(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qWarning("mainThread::post: no application object; work dropped");
        return;
    }
    // The queued connection defers the call to the application's event loop, even when the caller
    // is already on the main thread.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertOnMainThread()
{
    Q_ASSERT_X(!QCoreApplication::instance() || isMainThread(), "platform::mainThread",
        "called off the main thread");
}

} // namespace platform::mainThread
