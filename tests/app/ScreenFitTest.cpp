#include "AppDelegateFixture.h"
#include "app/FeedbackForm.h"
#include "app/KVAboutWindowController.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVModalWindowRunner.h"
#include "controls/KVColorPanel.h"

#include <QApplication>
#include <QColorDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

using WindowsFitTheScreen = AppDelegateFixture;

QRect availableArea(const QWidget &window)
{
    return window.screen()->availableGeometry();
}

/// Shows `window` and waits until it is on the screen; answers whether it lies within the
/// available area of its screen, frame included.
void expectOpensWithinTheScreen(QWidget &window)
{
    if (!window.isVisible())
        window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << qPrintable(window.objectName());
    ASSERT_TRUE(testsupport::settleLayouts()) << qPrintable(window.objectName());
    EXPECT_TRUE(availableArea(window).contains(window.frameGeometry()))
        << qPrintable(window.objectName()) << " " << window.frameGeometry().width() << "x"
        << window.frameGeometry().height() << " on " << availableArea(window).width() << "x"
        << availableArea(window).height();
}

/// Runs a window modally for real and checks it while its modal loop runs.
class CheckingModalRunner : public KVModalWindowRunner
{
public:
    CheckingModalRunner() { KVModalWindowRunner::setCurrent(this); }
    ~CheckingModalRunner() override { KVModalWindowRunner::setCurrent(nullptr); }

    int runModalForWindow(QDialog &window) override
    {
        windows << window.objectName();
        const auto check = testsupport::once([&window] { return window.isVisible(); },
            [&window] {
                expectOpensWithinTheScreen(window);
                window.close();
            });
        return KVDialogModalRunner().runModalForWindow(window);
    }

    QStringList windows;
};

} // namespace

// The editor's window, first with its own size and then with a frame saved larger than the screen
// (an earlier run at another scale), opens within the screen; so do the windows it opens.
TEST_F(WindowsFitTheScreen, EveryWindowOpensWithinItsScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    expectOpensWithinTheScreen(window());
    window().hide();
    window().setGeometry(QRect(area.topLeft(), area.size() * 2));
    window().saveFrame();
    makeDelegate();
    expectOpensWithinTheScreen(window());

    CheckingModalRunner modalRuns;
    delegate->runWelcomeWindowModal();
    delegate->menuItemActionWatermarkQuickTour();
    EXPECT_EQ(modalRuns.windows, QStringList({"welcomeWindow", "watermarkQuickTourWindow"}));
    delegate->menuItemActionShowAbout();
    expectOpensWithinTheScreen(*delegate->aboutWindowController());
    FeedbackForm feedback(defaults, dir.path());
    expectOpensWithinTheScreen(feedback);
    QColorDialog *colors = KVColorPanel::shared().dialog();
    expectOpensWithinTheScreen(*colors);
    colors->hide();
}

// Where the screen leaves room for the editor's content, all of it shows, Start at the window's far
// end included.
TEST_F(WindowsFitTheScreen, StartIsOnTheScreen)
{
    KVMainEditorWindowController &main = window();
    const QRect area = availableArea(main);
    ASSERT_LT(area.width(), 1000) << "the test wants a screen narrower than the window's own size";
    expectOpensWithinTheScreen(main);
    QAbstractButton *start = delegate->mainEditorVC()->btnStart();
    ASSERT_TRUE(start->isVisible());
    const QRect startOnScreen(start->mapToGlobal(QPoint(0, 0)), start->size());
    EXPECT_TRUE(area.contains(startOnScreen));
    EXPECT_TRUE(main.geometry().contains(startOnScreen));
}

// The same at twice the scale, where the screen offers half the room: a test program of its own.
TEST(WindowsFitTheScreenAtTwiceTheScale, EveryWindowOpensWithinItsScreen)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=WindowsFitTheScreen.EveryWindowOpensWithinItsScreen")});
    ASSERT_TRUE(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
