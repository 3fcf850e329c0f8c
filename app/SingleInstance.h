#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {
class InstanceLock;
}

/// Keeps one running Korvane per user and store. The first instance holds a lock beside the
/// preset store and listens on a local socket that only the user can reach; a later launch hands
/// its file paths (none: just "come to the front") to it and exits. When the running one does not
/// answer in time, the later launch ends too, so a second window never writes the same settings
/// and store. Received paths arrive through `pathsReceived` on the main thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// The user's socket: "korvane.socket" in $XDG_RUNTIME_DIR, else "korvane-<uid>" in the
    /// temporary folder.
    static QString defaultServerName();
    /// "korvane.lock" in the application's folder; empty when no folder is known.
    static QString defaultLockPath();

    explicit SingleInstance(const QString &serverName = defaultServerName(),
        const QString &lockPath = defaultLockPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class HandOver {
        /// The running instance confirmed that it took the paths.
        taken,
        /// Nobody listens: no socket, or one left by an instance that is gone.
        nobodyListening,
        /// An instance holds the socket but gave no confirmation in time.
        noAnswer,
    };
    /// Sends the paths to a running instance and waits for it to confirm. Blocks for at most
    /// `timeoutMs` in all.
    HandOver handOver(const QStringList &paths, int timeoutMs = 3000) const;

    enum class Launch {
        /// A running instance took the paths: this launch ends.
        handedOver,
        /// An instance runs, or holds the lock, but did not take the paths in time: this launch
        /// tells the user and ends.
        notAnswering,
        /// No instance runs: this launch holds the lock for its life and goes on.
        first,
    };
    /// What this launch is: hands the paths over when an instance answers, else takes the lock.
    /// An instance that holds the lock but does not listen yet (it is starting) is waited for.
    /// Blocks for at most `timeoutMs` in all.
    Launch claim(const QStringList &paths, int timeoutMs = 5000);

    /// Starts listening. A socket left behind by an instance that ended without closing it is
    /// replaced; one that an instance still answers on is left alone (and false is returned).
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    void pathsReceived(const QStringList &paths);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<platform::InstanceLock> m_lock;
};

/// The file paths among a launch's arguments (the program's own name first, then what the desktop
/// passed): each made absolute against `workingFolder`; "file:" URLs become local paths, other
/// URLs and empty arguments are dropped.
QStringList launchPaths(const QStringList &arguments, const QString &workingFolder);
