// The process entry: a second launch hands its files to the running Korvane and ends; the first
// prepares the log, sends its standard streams there, and runs the application.
#include "app/Alerts.h"
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/FeedbackReporter.h"
#include "app/KVMainEditorWindowController.h"
#include "app/SingleInstance.h"
#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "platform/CrashSignals.h"
#include "platform/Files.h"
#include "platform/ImageLibraries.h"
#include "platform/LogFile.h"
#include "platform/NativePaths.h"
#include "platform/StandardPaths.h"
#include "platform/StringFormat.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTimer>
#include <QtDebug>

#include <cstdio>

namespace {

/// Tells the user that the running Korvane took nothing: on standard error, and in an alert when
/// there is a display to show one on.
void tellThatTheRunningOneDoesNotAnswer()
{
    const QString title = platform::formatString(
        Localizer::localizedStringForKey(QStringLiteral("alert.runningInstanceNotAnswering.title")),
        {KVMainEditorWindowController::applicationName()});
    const QString info =
        Localizer::localizedStringForKey(QStringLiteral("alert.runningInstanceNotAnswering.info"));
    std::fprintf(stderr, "%s\n%s\n", qPrintable(title), qPrintable(info));
    const QString platformName = QGuiApplication::platformName();
    if (platformName != u"offscreen" && platformName != u"minimal")
        runAlert(title, info, KVAlertStyle::warning);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread exists: starting the image libraries writes the environment.
    platform::imageLibraries::startOnMainThread();
    platform::crashSignals::install();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setDesktopFileName(QStringLiteral("korvane"));
    // The main window's close goes through the quit questions; quitting is the delegate's call.
    QApplication::setQuitOnLastWindowClosed(false);

    // Read from the arguments Qt left (it takes its own out), so that every byte of a name is kept.
    const QStringList paths = launchPaths(platform::NativePaths::fromNativeArguments(argc, argv),
        platform::Files::absolutePath(QStringLiteral(".")));
    SingleInstance instance;
    switch (instance.claim(paths)) {
    case SingleInstance::Launch::handedOver:
        return 0;
    case SingleInstance::Launch::notAnswering:
        tellThatTheRunningOneDoesNotAnswer();
        return 1;
    case SingleInstance::Launch::first:
        break;
    }

    // Only the instance that runs touches the log, so a second launch never cuts it under the first.
    if (const std::optional<QString> logPath = platform::StandardPaths::logFilePath()) {
        platform::logFile::prepare(*logPath);
        platform::logFile::redirectStandardStreams(*logPath);
    }
    platform::logFile::installMessageHandler();
    const platform::Bundle &bundle = platform::Bundle::main();
    const QString version =
        bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
    const QString build = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
    qCInfo(lcApp).noquote() << QStringLiteral("Korvane %1 (%2) started.").arg(version, build);

    FeedbackReporter &reporter = FeedbackReporter::shared();
    reporter.startSession();

    AppDelegate delegate(platform::UserDefaults::standard(), reporter);
    instance.listen();
    QObject::connect(&instance, &SingleInstance::pathsReceived, &delegate, &AppDelegate::openFiles);

    // Asked to end from outside (logout, kill): end as after Quit, without questions. exit()
    // rather than quit(): quit() first asks every window to close, and the main window's close
    // asks the quit questions.
    platform::terminationSignals::watch(&delegate, [] { QCoreApplication::exit(0); });

    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate, paths] {
        delegate.applicationDidFinishLaunching();
        if (!paths.isEmpty())
            delegate.openFiles(paths);
    });
    app.exec();
    delegate.applicationWillTerminate();
    return 0;
}
