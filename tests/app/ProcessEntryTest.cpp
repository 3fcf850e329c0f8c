// Runs the application itself, as the desktop would start it, over a temporary home.
#include "app/SingleInstance.h"
#include "model/Localizer.h"
#include "platform/StringFormat.h"
#include "platform/UserDefaults.h"
#include "support/EncodedFixtures.h"
#include "support/ProcessStateWatch.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

QString applicationPath()
{
    const QString folder = qEnvironmentVariableIsSet("KORVANE_BIN_DIR")
        ? qEnvironmentVariable("KORVANE_BIN_DIR")
        : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return folder + QStringLiteral("/korvane");
}

/// The environment of a desktop session whose home and every XDG folder lie in `home`.
QProcessEnvironment sessionIn(const testsupport::TempDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.file(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

/// Not the very first launch: the welcome window would wait for the user.
void markWelcomeShown(const testsupport::TempDir &home)
{
    platform::UserDefaults defaults(home.file(QStringLiteral("config/Korvane/Korvane.plist")));
    defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
    ASSERT_TRUE(defaults.synchronize());
}

} // namespace

// The first launch cuts an oversized log, writes UTC-stamped lines into it and listens for later
// launches; a second launch hands over and ends at once without touching the log; a polite kill ends
// the first cleanly.
TEST(ProcessEntry, StartsLogsHandsOverAndQuitsCleanly)
{
    testsupport::TempDir home;
    const QProcessEnvironment environment = sessionIn(home);

    QByteArray oldLog(10'485'761, 'o');
    oldLog.replace(oldLog.size() - 1'048'576, 4, "TAIL");
    const QString logPath = home.write(QStringLiteral("state/Korvane/Korvane.log"), oldLog);

    markWelcomeShown(home);

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(home.path());
    first.start(applicationPath(), {QStringLiteral("photo.jpg")});
    ASSERT_TRUE(first.waitForStarted(10000)) << applicationPath().toStdString();
    const auto logText = [&] { return testsupport::readFile(logPath); };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return QFileInfo::exists(home.file(QStringLiteral("korvane.socket")))
                && logText().contains("started.");
        },
        20000));

    const QByteArray log = logText();
    EXPECT_TRUE(log.startsWith("TAIL")); // the last 1 MiB of the old log, then this run's lines
    const QRegularExpression started(
        QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) Korvane\\[\\d+:\\d+\\] Korvane "
                       "[\\d.]+ \\(\\d+\\) started\\.\\n"));
    const QRegularExpressionMatch match = started.match(QString::fromUtf8(log.mid(1'048'576)));
    ASSERT_TRUE(match.hasMatch()) << log.mid(1'048'576).toStdString();
    QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    stamp.setTimeSpec(Qt::UTC);
    EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTimeUtc())), 120);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(applicationPath(), {QStringLiteral("/photos/more.jpg")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(logText().count("started."), 1);
    // The paths of both launches reached the running instance once its launch had finished.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return logText().count("Opening 1 item(s) handed over") == 2; }));

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(first.readAllStandardError().contains("started.")); // it went to the log
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("state/Korvane/Korvane.running"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("config/Korvane/Korvane.plist")))); // frame saved
}

// Starting libvips writes the environment, which another thread may be reading at that moment
// (the time zone of a file's date, for one) and then read freed memory: the window writes such
// state before its first thread starts, not when its thumbnails or preview first need libvips.
TEST(ProcessEntry, WritesProcessWideStateOnlyBeforeItsThreadsStart)
{
    testsupport::TempDir home;
    markWelcomeShown(home);
    const QString photo =
        home.write(QStringLiteral("photo.jpg"), fixtures::makeJpeg({.width = 640, .height = 480}));
    const testsupport::ProcessStateWatch watch(home);
    QProcess window;
    window.setProcessEnvironment(watch.environment(sessionIn(home)));
    window.start(applicationPath(), {photo});
    ASSERT_TRUE(window.waitForStarted(10000)) << applicationPath().toStdString();
    // The photo is taken in, and its thumbnail and preview are being read.
    const QString logPath = home.file(QStringLiteral("state/Korvane/Korvane.log"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return testsupport::readFile(logPath).contains("Opening 1 item(s) handed over")
                && watch.notes().join(u'\n').contains(QStringLiteral("setenv VIPSHOME"));
        },
        20000))
        << watch.notes().join(u'\n').toStdString();
    window.terminate();
    ASSERT_TRUE(window.waitForFinished(20000));
    EXPECT_EQ(window.exitCode(), 0);
    const QStringList beside = watch.notesBesideOtherThreads();
    EXPECT_TRUE(beside.isEmpty()) << beside.join(u'\n').toStdString();
}

// A second launch while the first does not answer (stopped, still holding its socket and lock)
// ends within its bound with the message, and no second window starts on the same settings and
// store. Once the first is gone for good, its socket left behind, a launch starts as usual.
TEST(ProcessEntry, ASecondLaunchNeverStartsBesideAFirstThatDoesNotAnswer)
{
    testsupport::TempDir home;
    const QProcessEnvironment environment = sessionIn(home);
    markWelcomeShown(home);
    const QString logPath = home.file(QStringLiteral("state/Korvane/Korvane.log"));
    const QString socketPath = home.file(QStringLiteral("korvane.socket"));
    const auto started = [&] { return testsupport::readFile(logPath).count("started."); };
    const auto launch = [&](QProcess &process) {
        process.setProcessEnvironment(environment);
        process.start(applicationPath(), {QStringLiteral("/photos/a.jpg")});
        return process.waitForStarted(10000);
    };

    QProcess first;
    ASSERT_TRUE(launch(first));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return QFileInfo::exists(socketPath) && started() == 1; }, 20000));
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess second;
    ASSERT_TRUE(launch(second));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QString message = platform::formatString(
        Localizer::localizedStringForKey(QStringLiteral("alert.runningInstanceNotAnswering.title")),
        {QStringLiteral("Korvane")});
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError()).contains(message));
    EXPECT_EQ(started(), 1);

    // The first ends as in a crash: its socket stays, and the next launch starts normally.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGKILL), 0);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_TRUE(QFileInfo::exists(socketPath));
    QProcess third;
    ASSERT_TRUE(launch(third));
    // It answers once its launch has finished.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return SingleInstance(socketPath, QString()).handOver({}, 1000)
                == SingleInstance::HandOver::taken;
        },
        20000));
    EXPECT_EQ(started(), 2);
    third.terminate();
    ASSERT_TRUE(third.waitForFinished(20000));
    EXPECT_EQ(third.exitCode(), 0);
}
