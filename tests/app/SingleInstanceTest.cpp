#include "app/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <QLocalSocket>

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

/// Hands paths over from another thread, as a second process would, while this thread's event
/// loop serves the running instance.
bool handOverFromAnotherThread(const QString &serverName, const QStringList &paths)
{
    auto result = std::async(std::launch::async, [&] {
        return SingleInstance(serverName, QString()).handOver(paths, 3000) == SingleInstance::HandOver::taken;
    });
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
    EXPECT_EQ(SingleInstance(name, QString()).handOver({QStringLiteral("/a.jpg")}, 500),
        SingleInstance::HandOver::nobodyListening); // nobody runs yet

    SingleInstance running(name, QString());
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
    SingleInstance third(name, QString());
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

    SingleInstance running(name, QString());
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

namespace {

/// A socket file that stands for an instance: bound only, as one that crashed leaves it, or
/// listening without ever accepting, as one that hangs holds it.
int socketStandingIn(const QString &path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    if (listening)
        EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
}

} // namespace

// A launch hands over to an instance that answers and starts when none runs (a socket left by a
// crash included). An instance that holds the socket or the lock without answering makes it end
// within the time it is given: a second writer of the same store never starts.
TEST(SingleInstance, ALaunchNeverStartsASecondWriterOfTheStore)
{
    using Launch = SingleInstance::Launch;
    enum class First { none, crashed, hung, startingWithTheLock, answering };
    struct Case
    {
        const char *name;
        First first;
        Launch launch;
    };
    const Case cases[] = {
        {"nobody runs", First::none, Launch::first},
        {"a socket left by a crash", First::crashed, Launch::first},
        {"one holds the socket and the lock but never answers", First::hung, Launch::notAnswering},
        {"one holds the lock but does not listen", First::startingWithTheLock, Launch::notAnswering},
        {"one answers", First::answering, Launch::handedOver},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString name = dir.file(QStringLiteral("korvane.socket"));
        const QString lock = dir.file(QStringLiteral("data/korvane.lock"));
        int fd = -1;
        platform::InstanceLock heldLock(lock);
        std::unique_ptr<SingleInstance> running;
        switch (c.first) {
        case First::none:
            break;
        case First::crashed:
            fd = socketStandingIn(name, false);
            break;
        case First::hung:
            fd = socketStandingIn(name, true);
            ASSERT_TRUE(heldLock.tryLock());
            break;
        case First::startingWithTheLock:
            ASSERT_TRUE(heldLock.tryLock());
            break;
        case First::answering:
            running = std::make_unique<SingleInstance>(name, lock);
            ASSERT_EQ(running->claim({}, 1000), Launch::first);
            ASSERT_TRUE(running->listen());
            break;
        }
        // The launch runs on another thread, as a second process would, while this thread's event
        // loop serves the answering instance.
        auto launch = std::async(std::launch::async, [&] {
            SingleInstance second(name, lock);
            const Launch result = second.claim({QStringLiteral("/a.jpg")}, 500);
            // A launch that goes on holds the lock while it lives.
            const bool lockHeld = !platform::InstanceLock(lock).tryLock();
            return std::pair(result, lockHeld);
        });
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        const auto [result, lockHeld] = launch.get();
        EXPECT_EQ(result, c.launch);
        EXPECT_TRUE(lockHeld);
        if (fd >= 0)
            ::close(fd);
    }
}
