#include "app/SingleInstance.h"

#include "platform/NativePaths.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

#include <unistd.h>

namespace {

constexpr quint32 messageMagic = 0x4b564f31; // "KVO1"
constexpr char acknowledgement = 'K';
// A list of paths larger than this is not a launch's arguments.
constexpr qint64 maximumMessageSize = 16 * 1024 * 1024;

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty() && QDir(runtimeFolder).exists())
        return runtimeFolder + QStringLiteral("/korvane.socket");
    return QStringLiteral("korvane-%1").arg(::getuid());
}

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{ }

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QStringList &paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream << messageMagic << paths;
    }
    QByteArray framed;
    {
        QDataStream stream(&framed, QIODevice::WriteOnly);
        stream << qint64(message.size());
    }
    framed += message;
    socket.write(framed);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Only a confirmation proves that the running instance took the paths.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == acknowledgement;
}

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    // Listening replaces whatever socket is there, so look first whether an instance answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_serverName); // left behind by an instance that did not end cleanly
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    // A message is its size (8 bytes) and the data; wait until all of it is there.
    if (socket->bytesAvailable() < qint64(sizeof(qint64)))
        return;
    qint64 size = 0;
    QDataStream(socket->peek(sizeof(qint64))) >> size;
    if (size < 0 || size > maximumMessageSize) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(qint64)) + size)
        return;
    socket->skip(sizeof(qint64));
    const QByteArray message = socket->read(size);

    QDataStream content(message);
    quint32 magic = 0;
    QStringList paths;
    content >> magic >> paths;
    if (content.status() != QDataStream::Ok || magic != messageMagic) {
        socket->abort();
        return;
    }
    socket->putChar(acknowledgement);
    socket->flush();
    Q_EMIT pathsReceived(paths);
}

QStringList launchPaths(const QStringList &arguments, const QString &workingFolder)
{
    QStringList paths;
    const QDir folder(workingFolder);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"))) {
            path = platform::NativePaths::fromLocalFileUrl(QUrl(argument));
            if (path.isEmpty())
                continue;
        } else if (argument.contains(QStringLiteral("://"))) {
            continue;
        }
        paths << QDir::cleanPath(folder.absoluteFilePath(path));
    }
    return paths;
}
