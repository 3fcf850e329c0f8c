/*
 * Decides whether this launch is the first one running for the user and, if not, passes its file
 * paths to the one that is. claim keeps trying handOver over a local socket; when nobody listens
 * it tries the lock, and while another process holds the lock it retries every 50 ms until the
 * deadline. The first instance later calls listen, which creates the server. acceptConnections
 * hooks each connection's readyRead to readFrom. readFrom parses a frame of an 8-byte size, the
 * magic and the path list, writes back one acknowledgement byte and emits pathsReceived.
 * launchPaths turns the program's arguments into absolute file paths.
 */
#include "app/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/NativePaths.h"
#include "platform/StandardPaths.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

#include <unistd.h>

namespace {

// Every message starts with the magic, so readFrom drops frames that handOver did not write. The
// acknowledgement is the single byte the receiver sends back.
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

QString SingleInstance::defaultLockPath()
{
    const std::optional<QString> folder = platform::StandardPaths::applicationSupportFolder();
    // An empty path makes the constructor create no lock, and claim then counts the launch as
    // first as soon as nobody listens.
    return folder ? QDir(*folder).filePath(QStringLiteral("korvane.lock")) : QString();
}

SingleInstance::SingleInstance(const QString &serverName, const QString &lockPath, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
    , m_lock(lockPath.isEmpty() ? nullptr : std::make_unique<platform::InstanceLock>(lockPath))
{ }

SingleInstance::~SingleInstance() = default;

SingleInstance::Launch SingleInstance::claim(const QStringList &paths, int timeoutMs)
{
    // One deadline covers every attempt. Each handOver gets only the time left, and at least 1 ms
    // once remainingTime has fallen to zero.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (handOver(paths, int(std::max<qint64>(1, deadline.remainingTime())))) {
        case HandOver::taken:
            return Launch::handedOver;
        case HandOver::noAnswer:
            return Launch::notAnswering;
        case HandOver::nobodyListening:
            break;
        }
        // tryLock fails while another process holds the lock but has not opened its socket yet, so
        // the loop goes round and asks again.
        if (!m_lock || m_lock->tryLock())
            return Launch::first;
        // With the default 5000 ms this is roughly a hundred rounds of connect attempts and 50 ms
        // sleeps before the launch gives up as notAnswering.
        if (deadline.hasExpired())
            return Launch::notAnswering;
        QThread::msleep(50); // the holder of the lock is starting: its socket comes soon
    }
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList &paths, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(std::max<qint64>(1, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // Connecting may use the whole timeout. Writing and waiting for the reply then get only what
    // remains through remaining().
    if (!socket.waitForConnected(timeoutMs)) {
        // A listener whose queue is full does not accept in time either.
        return socket.error() == QLocalSocket::SocketTimeoutError ? HandOver::noAnswer
                                                                  : HandOver::nobodyListening;
    }
    QByteArray message;
    {
        // The message is serialised first so that its byte count is known. The count goes ahead of
        // it as a qint64 in QDataStream's default byte order, which readFrom reads back with the
        // same width.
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
    // Only a confirmation proves that the running instance took the paths. An instance that
    // closes the connection instead is ending: nobody listens any more.
    const auto failed = [&socket] {
        return socket.error() == QLocalSocket::SocketTimeoutError ? HandOver::noAnswer
                                                                  : HandOver::nobodyListening;
    };
    if (!socket.waitForBytesWritten(remaining()))
        return failed();
    // Waits until at least one reply byte has come. waitForReadyRead returns false on timeout, and
    // also when the peer closes.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remaining()))
            return failed();
    }
    char reply = 0;
    // A missing byte, or any byte other than the acknowledgement, counts as nobody listening.
    return socket.getChar(&reply) && reply == acknowledgement ? HandOver::taken : HandOver::nobodyListening;
}

bool SingleInstance::listen()
{
    // After the first call, later calls only report the current state and do not probe or retry.
    if (m_server)
        return m_server->isListening();
    // Listening replaces whatever socket is there, so look first whether an instance answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    // A connection within 500 ms means another instance serves this name, so its socket is kept
    // and this one does not listen.
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_serverName); // left behind by an instance that did not end cleanly
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails, m_server stays set, so later calls return false through isListening.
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
    // Takes every pending connection, because one newConnection signal can stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Called at once because data may have arrived before readyRead was connected.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    // A message is its size (8 bytes) and the data; wait until all of it is there.
    if (socket->bytesAvailable() < qint64(sizeof(qint64)))
        return;
    qint64 size = 0;
    // peek leaves the size in the buffer, so an incomplete message is examined again on the next
    // readyRead.
    QDataStream(socket->peek(sizeof(qint64))) >> size;
    // A negative or oversized length aborts the connection instead of waiting for data that may
    // never come.
    if (size < 0 || size > maximumMessageSize) {
        socket->abort();
        return;
    }
    // For example, a size of 100 needs 108 bytes available before anything is consumed.
    if (socket->bytesAvailable() < qint64(sizeof(qint64)) + size)
        return;
    socket->skip(sizeof(qint64));
    const QByteArray message = socket->read(size);

    QDataStream content(message);
    quint32 magic = 0;
    QStringList paths;
    content >> magic >> paths;
    // The status check catches a path list that is cut short or malformed.
    if (content.status() != QDataStream::Ok || magic != messageMagic) {
        socket->abort();
        return;
    }
    // The reply is written before the signal, so the sender is released without waiting for the
    // slots.
    socket->putChar(acknowledgement);
    socket->flush();
    Q_EMIT pathsReceived(paths);
}

QStringList launchPaths(const QStringList &arguments, const QString &workingFolder)
{
    QStringList paths;
    const QDir folder(workingFolder);
    // Starts at 1 to skip the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"))) {
            path = platform::NativePaths::fromLocalFileUrl(QUrl(argument));
            // A file: URL that maps to no local path is dropped.
            if (path.isEmpty())
                continue;
        } else if (argument.contains(QStringLiteral("://"))) {
            // Any other argument containing "://" is taken for a URL and dropped.
            continue;
        }
        // Relative arguments resolve against the working folder. For example, /home/u with
        // "../x/./a.jpg" gives /home/x/a.jpg. Absolute arguments stay absolute and are cleaned.
        paths << QDir::cleanPath(folder.absoluteFilePath(path));
    }
    return paths;
}
