#include "app/SingleInstance.h"

#include "support/TestSupport.h"

#include <QLocalSocket>

#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

/// Hands paths over from another thread, as a second process would, while this thread's event
/// loop serves the running instance.
bool handOverFromAnotherThread(const QString &serverName, const QStringList &paths)
{
    auto result =
        std::async(std::launch::async, [&] { return SingleInstance(serverName).handOver(paths, 3000); });
    testsupport::waitUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

} // namespace

TEST(SingleInstance, LaunchArgumentsBecomeAbsolutePaths)
{
    const QStringList arguments {QStringLiteral("/usr/bin/korvane"), QStringLiteral("photo.jpg"),
        QStringLiteral("../trip/./day 1"), QStringLiteral("/abs/a.png"), QString(),
        QStringLiteral("file:///home/ada/b%20c.heic"), QStringLiteral("sftp://host/x.jpg")};
    EXPECT_EQ(launchPaths(arguments, QStringLiteral("/home/ada/Pictures")),
        (QStringList {QStringLiteral("/home/ada/Pictures/photo.jpg"), QStringLiteral("/home/ada/trip/day 1"),
            QStringLiteral("/abs/a.png"), QStringLiteral("/home/ada/b c.heic")}));
    EXPECT_TRUE(launchPaths({QStringLiteral("korvane")}, QStringLiteral("/")).isEmpty());
}

TEST(SingleInstance, SecondLaunchHandsItsPathsToTheRunningOne)
{
    testsupport::TempDir dir;
    const QString name = dir.file(QStringLiteral("korvane.socket"));
    EXPECT_FALSE(SingleInstance(name).handOver({QStringLiteral("/a.jpg")}, 500)); // nobody runs yet

    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QList<QStringList> received;
    QObject::connect(
        &running, &SingleInstance::pathsReceived, [&](const QStringList &paths) { received << paths; });

    const QStringList paths {QStringLiteral("/photos/ä b.jpg"), QStringLiteral("/photos/trip")};
    EXPECT_TRUE(handOverFromAnotherThread(name, paths));
    EXPECT_TRUE(handOverFromAnotherThread(name, {})); // a plain start: come to the front
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], paths);
    EXPECT_TRUE(received[1].isEmpty());

    // A third instance does not take the socket from the running one.
    SingleInstance third(name);
    EXPECT_FALSE(third.listen());
    EXPECT_TRUE(handOverFromAnotherThread(name, {QStringLiteral("/c.jpg")}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 3; }));
}

TEST(SingleInstance, StaleSocketIsReplacedAndGarbageIsRefused)
{
    testsupport::TempDir dir;
    const QString name = dir.file(QStringLiteral("korvane.socket"));
    // A socket file left by an instance that ended without closing it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);

    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    int received = 0;
    QObject::connect(&running, &SingleInstance::pathsReceived, [&] { ++received; });

    QLocalSocket intruder;
    intruder.connectToServer(name);
    ASSERT_TRUE(intruder.waitForConnected(1000));
    intruder.write(QByteArray(8, '\x7f'));
    intruder.flush();
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return intruder.state() == QLocalSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(handOverFromAnotherThread(name, {QStringLiteral("/ok.jpg")}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return received == 1; }));
}
