#include "ApplicationLoop.h"
#include "BatchFixture.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMainMenu.h"
#include "app/KVPresetWindowController.h"
#include "app/KVProcessingViewController.h"
#include "app/KVQuestionClickGuard.h"
#include "controls/KVPresetPopUpButton.h"
#include "editor/KVPreviewView.h"
#include "model/Localizer.h"
#include "panels/KVTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

/// The real window with its menu bar, quit from inside the application's own event loop, as a user
/// quits: the File menu's Quit, its Ctrl+Q and the window's close box. The alerts are scripted.
class QuitEndToEnd : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        // As the application runs: closing the last window quits only through the delegate.
        QApplication::setQuitOnLastWindowClosed(false);
        listPhotos({"a.jpg", "b.jpg"});
        delegate->settings().metadataSettings.setIsMetadataEnabled(true);
        showWindow();
    }
    void TearDown() override
    {
        QApplication::setQuitOnLastWindowClosed(true);
        BatchFixture::TearDown();
    }

    void showWindow()
    {
        window().resize(900, 600);
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    struct Way
    {
        const char *name;
        std::function<void(QuitEndToEnd &)> quit;
    };
    static std::vector<Way> waysToQuit()
    {
        return {
            {"File > Quit",
                [](QuitEndToEnd &t) { t.delegate->mainMenu()->action(KVMenuCommand::quit)->trigger(); }},
            {"Ctrl+Q",
                [](QuitEndToEnd &t) {
                    QTest::keyClick(t.window().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
                }},
            {"close box", [](QuitEndToEnd &t) { t.window().windowHandle()->close(); }},
        };
    }

    /// The button of a real question that gives `response`.
    static QPushButton *buttonAnswering(const QMessageBox &box, int response)
    {
        for (QPushButton *button : box.findChildren<QPushButton *>()) {
            if (button->property("korvaneResponse") == response)
                return button;
        }
        return nullptr;
    }

    int presetQuestionsAsked(const ScriptedAlertRunner &runner) const
    {
        return int(std::count_if(runner.requests.begin(), runner.requests.end(),
            [](const AlertRequest &request) { return request.buttons.size() == 3; }));
    }
};

} // namespace

// Every way of quitting asks about the edited preset once, and Don't Save quits: a second
// question (the window closing as part of the quit) could cancel a quit already confirmed.
TEST_F(QuitEndToEnd, EveryWayOfQuittingAsksOnceAndQuits)
{
    for (const Way &way : waysToQuit()) {
        SCOPED_TRACE(way.name);
        showWindow();
        delegate->presetStore().setHasUnsavedPresetChanges(true);
        ScriptedAlertRunner answers({{KVModalResponse::thirdButton, 0}, {KVModalResponse::secondButton, 0}});
        EXPECT_EQ(runInApplicationLoop([&] { way.quit(*this); }), LoopEnd::quit);
        EXPECT_EQ(answers.requests.size(), 1);
    }
}

// Quitting stops a running batch; when the user then keeps the application (Cancel, or a name
// sheet cancelled), the editor takes input again.
TEST_F(QuitEndToEnd, AQuitThatStopsTheBatchAndIsCancelledUnlocksTheEditor)
{
    struct Case
    {
        const char *name;
        bool defaultPreset;
        int presetAnswer;
        int namesAsked;
    };
    const Case cases[] = {
        {"Cancel", false, KVModalResponse::secondButton, 0},
        {"Save, the name sheet cancelled", true, KVModalResponse::firstButton, 1},
    };
    chosenFolder = makeFolder(QStringLiteral("out"));
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    ASSERT_TRUE(editor);
    for (const Way &way : waysToQuit()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << way.name << ", " << c.name);
            showWindow();
            defaults.setString(QStringLiteral("currentPresetName"),
                c.defaultPreset ? QStringLiteral("default") : QStringLiteral("Web"));
            world->setGateOpen(false);
            delegate->startProcessing();
            ASSERT_TRUE(delegate->isProcessing());
            ASSERT_TRUE(editor->isEditingLocked());
            delegate->presetStore().setHasUnsavedPresetChanges(true);

            ScriptedAlertRunner answers({{KVModalResponse::firstButton, 0}, {c.presetAnswer, 0}});
            int namesAsked = 0;
            // The name sheet is closed as soon as its own modal loop runs.
            QTimer cancelSheet;
            QObject::connect(&cancelSheet, &QTimer::timeout, [&] {
                if (QWidget *modal = QApplication::activeModalWidget();
                    modal && modal == delegate->presetWindowController()) {
                    ++namesAsked;
                    modal->close();
                }
            });
            cancelSheet.start(5);
            EXPECT_EQ(runInApplicationLoop([&] { way.quit(*this); }), LoopEnd::stillRunning);
            cancelSheet.stop();
            EXPECT_EQ(namesAsked, c.namesAsked);
            EXPECT_EQ(presetQuestionsAsked(answers), 1);
            EXPECT_FALSE(delegate->isProcessing());
            EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
            EXPECT_FALSE(editor->isEditingLocked());
            for (QWidget *control :
                std::initializer_list<QWidget *> {editor->checkBoxWatermark(), editor->checkBoxExif(),
                    editor->popUpBtnPresets(), editor->tableViewOptions(), editor->previewView()})
                EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
        }
    }
}

// Stopping the batch to quit keeps the window alive while the photos in hand stop: it says it is
// stopping and a second close or Ctrl+Q asks nothing; the question about the edited preset comes
// only once the batch has stopped and its output is gone, and its answer quits.
TEST_F(QuitEndToEnd, StoppingToQuitKeepsTheWindowAliveAndAsksAboutThePresetAfterwards)
{
    chosenFolder = makeFolder(QStringLiteral("out"));
    world->allow(1);
    delegate->startProcessing();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return delegate->batch().numberOfFilesProcessed() == 1 && world->waitingCount() == 1; }));
    delegate->presetStore().setHasUnsavedPresetChanges(true);
    ScriptedAlertRunner answers({{KVModalResponse::firstButton, 0}, {KVModalResponse::thirdButton, 0}});

    qsizetype askedWhileStopping = -1;
    QString title;
    QStringList outputWhileStopping;
    HeldStop held(delegate->batch(), world, [&] {
        title = window().processingVC()->lblProcessing()->text();
        window().windowHandle()->close();
        QTest::keyClick(window().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        askedWhileStopping = answers.requests.size();
        outputWhileStopping = itemsBelow(*chosenFolder);
    });
    EXPECT_EQ(runInApplicationLoop([&] { window().windowHandle()->close(); }), LoopEnd::quit);
    EXPECT_TRUE(held.ranDuringStop);
    EXPECT_EQ(title, text("lblStopping"));
    EXPECT_EQ(askedWhileStopping, 1);
    EXPECT_FALSE(outputWhileStopping.isEmpty());
    ASSERT_EQ(answers.requests.size(), 2);
    EXPECT_EQ(answers.requests[1].buttons.size(), 3);
    EXPECT_TRUE(itemsBelow(*chosenFolder).isEmpty());
}

// The question about the edited preset can appear under a pointer that is still clicking, the second
// half of a double-click meant for the question before. Such a click is ignored whole: it takes
// neither the focus nor Return from Save, so Return then saves the edits and quits.
TEST_F(QuitEndToEnd, AClickAsThePresetQuestionAppearsLeavesReturnOnSave)
{
    struct Case
    {
        const char *name;
        std::function<void(QWindow *, QPoint)> click;
    };
    const Case cases[] = {
        {"a click",
            [](QWindow *question, QPoint at) { QTest::mouseClick(question, Qt::LeftButton, {}, at); }},
        {"a double-click",
            [](QWindow *question, QPoint at) { QTest::mouseDClick(question, Qt::LeftButton, {}, at); }},
    };
    AlertRunner::setCurrent(nullptr); // the real question
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showWindow();
        defaults.setString(QStringLiteral("currentPresetName"), QStringLiteral("Web"));
        delegate->presetStore().setHasUnsavedPresetChanges(true);
        QElapsedTimer sinceQuit;
        qint64 clickedAfter = -1;
        QString focused, defaultButton;
        const auto answer = testsupport::once(
            [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && box->isActiveWindow();
            },
            [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QPushButton *dontSave = buttonAnswering(*box, KVModalResponse::thirdButton);
                c.click(box->windowHandle(), dontSave->mapTo(box, dontSave->rect().center()));
                clickedAfter = sinceQuit.elapsed();
                if (auto *button = qobject_cast<QPushButton *>(box->focusWidget()))
                    focused = button->text();
                for (QPushButton *button : box->findChildren<QPushButton *>()) {
                    if (button->isDefault())
                        defaultButton = button->text();
                }
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
        sinceQuit.start();
        EXPECT_EQ(runInApplicationLoop(
                      [&] { QTest::keyClick(window().windowHandle(), Qt::Key_Q, Qt::ControlModifier); }),
            LoopEnd::quit);
        ASSERT_GE(clickedAfter, 0);
        ASSERT_LT(clickedAfter, KVQuestionClickGuard::reactionTime) << "the click came too late to test";
        EXPECT_EQ(focused.toStdString(), text("button-save").toStdString());
        EXPECT_EQ(defaultButton.toStdString(), text("button-save").toStdString());
        EXPECT_FALSE(delegate->presetStore().hasUnsavedPresetChanges());
    }
}
