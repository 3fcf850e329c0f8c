#include "ApplicationLoop.h"
#include "BatchFixture.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMainMenu.h"
#include "app/KVModalWindowRunner.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "controls/KVAnimationView.h"
#include "controls/KVElidedLabel.h"
#include "controls/KVProgressIndicator.h"
#include "controls/KVSplitView.h"
#include "controls/KVTaggedTextField.h"
#include "gallery/BCCollectionViewTCX.h"
#include "model/Localizer.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtTest/QTest>

namespace {

using BatchScreens = BatchFixture;

/// Counts the events of one type that reach an object while it lives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *target, QEvent::Type type)
        : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};

/// Whether `label` shows all of its text: every line it wraps into fits its height, or its one
/// line fits its width and height.
bool showsWholeText(const QLabel &label)
{
    const QRect room = label.contentsRect();
    if (label.wordWrap())
        return label.minimumSizeHint().width() <= label.width()
            && label.heightForWidth(label.width()) <= label.height();
    const QFontMetrics metrics = label.fontMetrics();
    return metrics.horizontalAdvance(label.text()) <= room.width() && metrics.height() <= room.height();
}

/// The tool tip that shows while the pointer rests on `widget`; empty when none shows.
QString toolTipShown(QWidget &widget)
{
    const QPoint at = widget.rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

/// Where `widget` lies in `screen`.
QRect rectIn(const QWidget &screen, const QWidget &widget)
{
    return QRect(widget.mapTo(&screen, QPoint(0, 0)), widget.size());
}

} // namespace

// The processing screen counts the photos of the batch and fills its bar as they finish; the
// conveyor plays the application's 40-frame animation.
TEST_F(BatchScreens, ProcessingScreenShowsTheProgress)
{
    KVProcessingViewController *screen = window().processingVC();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->lblProcessing()->text(), text("lblProcessing"));
    EXPECT_EQ(screen->btnCancel()->text(), text("button-cancel"));
    EXPECT_TRUE(screen->splitView()->dividersFixed());
    const KVImageExtras::AnimationFrames &conveyor = screen->animatedConveyorView()->animation();
    EXPECT_EQ(conveyor.frames.size(), 40);
    EXPECT_NEAR(conveyor.duration, 1.2, 1e-9);
    EXPECT_EQ(screen->animatedConveyorView()->frameInterval(), 30);

    struct Step
    {
        qint64 done, total;
        const char *line;
        double bar;
    };
    const Step steps[] = {{3, 8, "3 of 8 photos done", 37.5}, {0, 0, "0 of 0 photos done", 37.5},
        {8, 8, "8 of 8 photos done", 100}};
    for (const Step &step : steps) {
        screen->updateProgress(step.done, step.total);
        EXPECT_EQ(screen->lblInfo()->text(), step.line);
        EXPECT_DOUBLE_EQ(screen->progressIndicator()->doubleValue(), step.bar);
    }
    // Shown for a new batch, it starts again from zero of the photos now listed.
    delegate->setPathsToProcess({"/a.jpg", "/b.jpg"});
    window().showViewWithTag(KVViewTag::processing);
    EXPECT_EQ(screen->lblInfo()->text(), QStringLiteral("0 of 2 photos done"));
    EXPECT_DOUBLE_EQ(screen->progressIndicator()->doubleValue(), 0.0001);

    // A missing animation leaves the conveyor as it was.
    screen->updateAnimation(dir.file(QStringLiteral("missing.gif")));
    EXPECT_EQ(screen->animatedConveyorView()->animation().frames.size(), 40);
}

TEST_F(BatchScreens, CancelOnTheProcessingScreenStopsTheBatch)
{
    listPhotos({"a.jpg"});
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    chosenFolder = makeFolder(QStringLiteral("out"));
    world->setGateOpen(false);
    window().show();
    delegate->startProcessing();
    ASSERT_EQ(window().currentViewTag(), KVViewTag::processing);
    QTest::mouseClick(window().processingVC()->btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
}

// The success screen's texts, icon and alert for each kind of result, and the photo list it leaves.
TEST_F(BatchScreens, SuccessScreenReportsTheResult)
{
    struct Case
    {
        qint64 total, failed;
        const char *title;
        QString info;
        const char *icon;
        QString alertTitle; // empty: no alert
        QString alertInfo; // then the failed photos, each with its reason
    };
    const QString skippedThem =
        QStringLiteral("Korvane could not process them. They stay in the list, so that you can check them.");
    const Case cases[] = {
        {10, 0, "success.title", "10 photos processed", "successCheckIcon", {}, {}},
        {10, 9, "success.title", text("success.info.oneImageProcessed"), "successCheckIcon",
            "9 photos were skipped",
            skippedThem
                + "\n\n0.jpg: reason 0\n1.jpg: reason 1\n2.jpg: reason 2\n3.jpg: reason 3\n"
                  "4.jpg: reason 4\n5.jpg: reason 5\n6.jpg: reason 6\n7.jpg: reason 7\n8.jpg: reason 8"},
        {5, 1, "success.title", "4 photos processed", "successCheckIcon", text("alert.oneSkippedFile.title"),
            "Korvane could not process it. It stays in the list, so that you can check it.\n\n"
            "0.jpg: reason 0"},
        {3, 3, "failure.title", "0 photos processed", "failedCheckIcon", "3 photos were skipped", {}},
        {12, 12, "failure.title", "0 photos processed", "failedCheckIcon", "12 photos were skipped",
            skippedThem
                + "\n\n0.jpg: reason 0\n1.jpg: reason 1\n2.jpg: reason 2\n3.jpg: reason 3\n"
                  "4.jpg: reason 4\n5.jpg: reason 5\n6.jpg: reason 6\n7.jpg: reason 7\n8.jpg: reason 8\n"
                  "9.jpg: reason 9\nand 2 more"},
        {0, 0, "failure.title", "0 photos processed", "failedCheckIcon", {}, {}},
    };
    KVSuccessViewController *screen = window().successVC();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(KVSuccessViewController::resultIcon(QStringLiteral("successCheckIcon")).isNull());
    EXPECT_FALSE(KVSuccessViewController::resultIcon(QStringLiteral("failedCheckIcon")).isNull());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << "/" << c.failed);
        alerts.requests.clear();
        QStringList failedPaths;
        QList<KVPhotoOutcome> failures;
        for (qint64 i = 0; i < c.failed; ++i) {
            failedPaths << QStringLiteral("/photos/%1.jpg").arg(i);
            failures << KVPhotoOutcome::failure(failedPaths.last(), QStringLiteral("reason %1").arg(i));
        }
        delegate->setPathsToProcess({"/photos/kept.jpg"});
        delegate->batch().setFailuresForTesting(failures);
        delegate->setRootFoldersDictionary({{"/photos", "/out/photos"}});

        screen->updateTotalCount(c.total, c.failed, QStringLiteral("/out/[Watermark]"));
        EXPECT_EQ(screen->lblSuccess()->text(), text(c.title));
        EXPECT_EQ(screen->lblInfo()->text(), c.info);
        EXPECT_EQ(screen->resultIconName(), c.icon);
        EXPECT_EQ(screen->lblOutputFolderName()->text(), QStringLiteral("[Watermark]"));
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(alerts.requests.isEmpty());
        } else {
            ASSERT_EQ(alerts.requests.size(), 1);
            EXPECT_EQ(alerts.requests[0].title, c.alertTitle);
            if (!c.alertInfo.isEmpty())
                EXPECT_EQ(alerts.requests[0].info, c.alertInfo);
            EXPECT_EQ(alerts.requests[0].style, KVAlertStyle::critical);
        }
        EXPECT_EQ(delegate->pathsToProcess(), failedPaths);
        EXPECT_TRUE(delegate->rootFoldersDictionary().isEmpty());
    }
}

// Photos and a folder handed over by the desktop while the alert about a skipped photo is open are
// listed after the photo that failed, each once, and the folder stays recorded, so that the next
// batch mirrors its sub-folders; Done shows them all.
TEST_F(BatchScreens, PhotosHandedOverWhileTheSkippedPhotosAlertIsOpenStayListed)
{
    openWindowWritingIntoOut(QSize(900, 600));
    const QStringList listed = listPhotos({"empty.jpg", "good.jpg"});
    world->failingNames = {QStringLiteral("empty.jpg")};
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    delegate->updateStartButtonState();
    const QString png = dir.write(QStringLiteral("more/a.png"), "photo");
    const QString jpg = dir.write(QStringLiteral("more/b.jpg"), "photo");
    const QString inTrip = dir.write(QStringLiteral("more/trip/day/c.jpg"), "photo");
    const QString trip = dir.file(QStringLiteral("more/trip"));

    AlertRunner::setCurrent(nullptr); // the real alert, in its own loop
    const auto scriptedAgain = qScopeGuard([this] { AlertRunner::setCurrent(&alerts); });
    QStringList shown;
    const auto handOverAndAnswer = testsupport::once(
        [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box && box->isVisible();
        },
        [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            shown << box->text();
            delegate->openFiles({png, jpg, trip, listed[0]});
            QTest::keyClick(box, Qt::Key_Return);
        });
    ASSERT_TRUE(testsupport::runInEventLoop([&] {
        QTest::mouseClick(delegate->mainEditorVC()->btnStart(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !shown.isEmpty() && !QApplication::activeModalWidget()
                && window().currentViewTag() == KVViewTag::success;
        }));
        QTest::mouseClick(window().successVC()->btnDone(), Qt::LeftButton);
    }));

    EXPECT_EQ(shown, QStringList {text("alert.oneSkippedFile.title")});
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_EQ(delegate->pathsToProcess().join(u'\n').toStdString(),
        QStringList({listed[0], png, jpg, inTrip}).join(u'\n').toStdString());
    EXPECT_EQ(delegate->rootFoldersDictionary().keys().join(u'\n').toStdString(), trip.toStdString());
    EXPECT_EQ(delegate->rootFoldersDictionary().value(trip).toStdString(), trip.toStdString());
    EXPECT_EQ(delegate->mainEditorVC()->thumbnailCollectionView()->itemCount(), 4);
}

// Show in File Manager reveals the output folder, or says that it is gone; Done returns to the
// editor.
TEST_F(BatchScreens, SuccessScreenLeadsToTheFolderAndBack)
{
    QStringList revealed;
    bool fileManagerAnswers = true;
    platform::Workspace::setRevealerForTesting([&](const QString &path) {
        revealed << path;
        return fileManagerAnswers;
    });
    KVSuccessViewController *screen = window().successVC();
    const QString output = makeFolder(QStringLiteral("out"));
    window().showViewWithTag(KVViewTag::success);
    screen->updateTotalCount(1, 0, output);
    QTest::mouseClick(screen->btnShowInFinder(), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList {output});
    EXPECT_TRUE(alerts.requests.isEmpty());

    // When nothing on the desktop answers, the user is told where the folder is.
    fileManagerAnswers = false;
    screen->btnShowInFinderAction();
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title, text("alert.cannotShowInFileManager.title"));
    EXPECT_TRUE(alerts.requests[0].info.endsWith(output));
    alerts.requests.clear();
    revealed.clear();
    fileManagerAnswers = true;

    QDir(output).removeRecursively();
    screen->btnShowInFinderAction();
    EXPECT_TRUE(revealed.isEmpty());
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title, text("alert.folderDoesNotExist.title"));
    EXPECT_EQ(alerts.requests[0].style, KVAlertStyle::informational);
    platform::Workspace::setRevealerForTesting({});

    screen->btnDoneAction();
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
}

// The success screen stays painted while a window opened from the menu shows over it: the quick
// tour in its own modal loop, and the feedback form.
TEST_F(BatchScreens, SuccessScreenStaysPaintedUnderWindowsOpenedOverIt)
{
    defaults.setBool(QStringLiteral("watermarkQuickTourWasShown"), true);
    listPhotos({"a.jpg", "b.jpg"});
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    delegate->presetChanged();
    chosenFolder = makeFolder(QStringLiteral("out"));
    KVSuccessViewController *screen = runBatchToSuccessScreen();
    ASSERT_NE(screen, nullptr);
    // The result icon and the texts arrived after the screen showed; their places are laid out
    // before the picture.
    ASSERT_TRUE(testsupport::settleLayouts());
    const QImage before = screen->grab().toImage();

    KVModalWindowRunner::setCurrent(nullptr);
    for (const KVMenuCommand command : {KVMenuCommand::watermarkQuickTour, KVMenuCommand::sendFeedback}) {
        SCOPED_TRACE(int(command));
        QImage under;
        // Looks at the screen once the window shows over it, from whichever loop runs then.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget *over = QApplication::activeWindow();
            if (!over || over == &window() || !over->isVisible())
                return;
            EXPECT_TRUE(testsupport::settleLayouts());
            under = screen->grab().toImage();
            over->close();
        });
        probe.start(5);
        delegate->mainMenu()->action(command)->trigger();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !under.isNull(); }));
        EXPECT_EQ(under, before);
    }
    KVModalWindowRunner::setCurrent(&modalWindows);
}

// Cancel waits for the photos in hand without freezing the window: while they stop, the screen
// repaints and says it is stopping, Cancel is off, the window takes no clicks, and neither the
// menu's Cancel nor the close box starts anything; then the editor is back without the batch's
// output, and the next batch shows its screen as before.
TEST_F(BatchScreens, CancelKeepsTheWindowAliveWhileThePhotosInHandStop)
{
    QApplication::setQuitOnLastWindowClosed(false);
    listPhotos({"a.jpg", "b.jpg", "c.jpg"});
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    chosenFolder = makeFolder(QStringLiteral("out"));
    window().resize(900, 600);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    world->allow(1);
    delegate->startProcessing();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return delegate->batch().numberOfFilesProcessed() == 1 && world->waitingCount() == 2; }));
    KVProcessingViewController *screen = window().processingVC();

    struct
    {
        QString title;
        bool cancelEnabled = true;
        bool repainted = false;
        bool stillStopping = false;
    } seen;
    const EventCounter clicksThrough(window().windowHandle(), QEvent::MouseButtonPress);
    HeldStop held(delegate->batch(), world, [&] {
        seen.title = screen->lblProcessing()->text();
        seen.cancelEnabled = screen->btnCancel()->isEnabled();
        const EventCounter paints(screen, QEvent::Paint);
        screen->update();
        seen.repainted = testsupport::waitUntil([&] { return paints.count > 0; }, 2000);
        QTest::mouseClick(
            window().windowHandle(), Qt::LeftButton, {}, screen->mapTo(&window(), QPoint(20, 20)));
        delegate->mainMenu()->action(KVMenuCommand::start)->trigger();
        window().windowHandle()->close();
        seen.stillStopping = delegate->batch().isStopping();
    });
    EXPECT_EQ(runInApplicationLoop([&] { QTest::mouseClick(screen->btnCancel(), Qt::LeftButton); }),
        LoopEnd::stillRunning);
    QApplication::setQuitOnLastWindowClosed(true);

    EXPECT_TRUE(held.ranDuringStop);
    EXPECT_EQ(seen.title, text("lblStopping"));
    EXPECT_FALSE(seen.cancelEnabled);
    EXPECT_TRUE(seen.repainted);
    EXPECT_EQ(clicksThrough.count, 0);
    EXPECT_TRUE(seen.stillStopping);
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_EQ(itemsBelow(*chosenFolder), QStringList());

    world->setGateOpen(false);
    delegate->startProcessing();
    EXPECT_EQ(screen->lblProcessing()->text(), text("lblProcessing"));
    EXPECT_TRUE(screen->btnCancel()->isEnabled());
}

// The output folder's name shows whole on the success screen, or, longer than the room it has, cut
// with the whole name as its tool tip; the rest of the screen stays in view, each part apart: the
// folder of a second batch into the same folder, and names wider than the window, with spaces and
// without.
TEST_F(BatchScreens, SuccessScreenShowsTheOutputFolderNameWhole)
{
    delegate->settings().optimizeSettings.setIsOptimizeEnabled(true);
    delegate->settings().formatSettings.setIsFormatEnabled(true);
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    delegate->settings().renameSettings.setIsRenameEnabled(true);
    delegate->presetChanged();
    chosenFolder = makeFolder(QStringLiteral("out"));
    // An earlier batch with the same settings wrote into the same folder.
    makeFolder(QStringLiteral("out/[Optimize + Format + Metadata + Rename]"));
    listPhotos({"a.jpg"});
    window().resize(900, 600);
    KVSuccessViewController *screen = runBatchToSuccessScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(testsupport::settleLayouts());
    const QSize windowSize = window().size();

    const QString second = QStringLiteral("[Optimize + Format + Metadata + Rename] 2");
    const QString names[] = {
        second, QStringLiteral("[Optimize + Format + Metadata + Rename] ").repeated(8), QString(200, u'x')};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        if (name != second)
            screen->updateTotalCount(1, 0, *chosenFolder + u'/' + name);
        ASSERT_TRUE(testsupport::settleLayouts());
        QLabel *label = screen->lblOutputFolderName();
        ASSERT_EQ(label->text().toStdString(), name.toStdString());
        const bool whole = showsWholeText(*label);
        EXPECT_TRUE(whole || toolTipShown(*label) == name);
        EXPECT_GE(label->height(), label->fontMetrics().height());
        EXPECT_EQ(whole, name == second);

        QList<QWidget *> column = {screen->imageViewResult(), screen->lblSuccess(), screen->lblInfo(),
            screen->horizontalLine(), screen->box()};
        if (screen->lblHint()->isVisible())
            column << screen->lblHint();
        for (qsizetype i = 0; i < column.size(); ++i) {
            EXPECT_TRUE(screen->rect().contains(rectIn(*screen, *column[i]))) << i;
            if (i > 0) {
                EXPECT_LE(rectIn(*screen, *column[i - 1]).bottom(), rectIn(*screen, *column[i]).top()) << i;
            }
        }
        const QRect box = screen->box()->contentsRect();
        EXPECT_TRUE(box.contains(label->geometry()));
        EXPECT_TRUE(box.contains(screen->btnShowInFinder()->geometry()));
        EXPECT_LE(label->geometry().bottom(), screen->btnShowInFinder()->geometry().top());
        EXPECT_TRUE(screen->rect().contains(rectIn(*screen, *screen->btnDone())));
        EXPECT_EQ(window().size(), windowSize);
    }
}
