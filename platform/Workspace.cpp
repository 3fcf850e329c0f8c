/*
 * Shows files in the file manager and opens addresses through the desktop, with test hooks that
 * replace either action. Both hooks live in globals guarded by one mutex. Each is copied out under
 * the lock and called after it is released, so a hook may itself install hooks. `selectFile` first
 * makes the FileManager1 ShowItems call on the session bus and, if that fails, opens the folder
 * that holds the item.
 */
#include "platform/Workspace.h"

#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QMutex>
#include <QUrl>
#include <QtDebug>

namespace platform::Workspace {

namespace {

// The file manager may have to start first (bus activation).
constexpr int showItemsTimeoutMs = 5000;

QMutex revealerMutex;
std::function<bool(const QString &)> revealerForTesting;
std::function<bool(const QUrl &)> urlOpenerForTesting;

bool showItemsThroughFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id. Only the one item is sent, and the
    // startup id is left empty.
    call << QStringList {NativePaths::toLocalFileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread until the reply arrives or the timeout passes, which allows for
    // the file manager being started on demand. A timeout comes back as an error reply, so it also
    // leads to the fallback.
    const QDBusMessage reply = bus.call(call, QDBus::Block, showItemsTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcPlatform).noquote()
            << QStringLiteral("The file manager cannot show %1: %2").arg(path, reply.errorMessage());
        return false;
    }
    return true;
}

} // namespace

bool selectFile(const QString &path)
{
    std::function<bool(const QString &)> revealer;
    {
        // Only the copy is made under the lock, so the revealer runs unlocked.
        QMutexLocker lock(&revealerMutex);
        revealer = revealerForTesting;
    }
    if (revealer)
        return revealer(path);
    const QString absolute = Files::absolutePath(path);
    if (showItemsThroughFileManager(absolute))
        return true;
    // The fallback opens the folder that holds the item, without selecting the item in it.
    return QDesktopServices::openUrl(NativePaths::toLocalFileUrl(Files::deletingLastPathComponent(absolute)));
}

void setRevealerForTesting(std::function<bool(const QString &path)> revealer)
{
    QMutexLocker lock(&revealerMutex);
    revealerForTesting = std::move(revealer);
}

bool openURL(const QUrl &url)
{
    // Invalid or empty addresses are refused before any hook is consulted, so a test opener never
    // receives them.
    if (!url.isValid() || url.isEmpty())
        return false;
    std::function<bool(const QUrl &)> opener;
    {
        QMutexLocker lock(&revealerMutex);
        opener = urlOpenerForTesting;
    }
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setURLOpenerForTesting(std::function<bool(const QUrl &url)> opener)
{
    QMutexLocker lock(&revealerMutex);
    urlOpenerForTesting = std::move(opener);
}

} // namespace platform::Workspace
