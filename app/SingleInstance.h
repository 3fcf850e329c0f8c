#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

/// Keeps one running Korvane per user. The first instance listens on a local socket that only
/// the user can reach; a later launch hands its file paths (none: just "come to the front") to it
/// through `handOver` and exits. Received paths arrive through `pathsReceived` on the main thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// The user's socket: "korvane.socket" in $XDG_RUNTIME_DIR, else "korvane-<uid>" in the
    /// temporary folder.
    static QString defaultServerName();

    explicit SingleInstance(const QString &serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Sends the paths to a running instance and waits for it to confirm; true when it took them.
    /// Blocks for at most `timeoutMs`.
    bool handOver(const QStringList &paths, int timeoutMs = 3000) const;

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
};

/// The file paths among a launch's arguments (the program's own name first, then what the desktop
/// passed): each made absolute against `workingFolder`; "file:" URLs become local paths, other
/// URLs and empty arguments are dropped.
QStringList launchPaths(const QStringList &arguments, const QString &workingFolder);
