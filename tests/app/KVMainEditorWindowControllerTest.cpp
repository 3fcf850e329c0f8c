/*
 * Tests the main editor window controller on the app delegate fixture. It covers the editor,
 * processing and success screens taking turns in the main view, with a willShowScreen signal for
 * each, and the title naming the selected photo's position. It also covers drag and drop into the
 * delegate's file intake, saving and restoring the frame through defaults, the screen change
 * notification, and the empty-list hint's layout at each window size. The dragAndDrop helper sends
 * synthetic enter and drop events straight to the window.
 */
#include "app/KVMainEditorWindowController.h"

#include "AppDelegateFixture.h"
#include "app/KVMainEditorViewController.h"
#include "model/KVNotification.h"
#include "platform/NotificationCenter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>

namespace {

class MainWindow : public AppDelegateFixture
{
protected:
    /// Drags the URLs over the window and drops them; answers whether the drag was accepted.
    bool dragAndDrop(const QList<QUrl> &urls)
    {
        // Kept on the stack because both events are sent synchronously and are handled before the
        // helper returns.
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = window().rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &enter);
        // A refused enter means no drop is sent, and the helper reports false.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(
            QPointF(centre), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &drop);
        // An accepted drop is taken as a copy even though a move was offered too.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        return true;
    }
};

} // namespace

TEST_F(MainWindow, ScreensTakeTurnsInTheMainView)
{
    QList<KVViewTag> announced;
    QObject::connect(
        &window(), &KVMainEditorWindowController::willShowScreen, [&](KVViewTag tag) { announced << tag; });
    // A plain label is enough as an editor view; it ends up parented to the main view.
    auto *editor = new QLabel(QStringLiteral("editor"));
    window().setEditorView(editor);
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_EQ(window().currentView(), editor); // the editor screen showed, so its new view shows

    // Each turn shows exactly one screen view, checked by the hidden state of all three.
    for (KVViewTag tag : {KVViewTag::processing, KVViewTag::success, KVViewTag::editor}) {
        window().showViewWithTag(tag);
        EXPECT_EQ(window().currentViewTag(), tag);
        EXPECT_EQ(window().currentView(), window().screenView(tag));
        EXPECT_EQ(window().currentView()->parentWidget(), window().mainView());
        for (KVViewTag other : {KVViewTag::editor, KVViewTag::processing, KVViewTag::success})
            EXPECT_EQ(window().screenView(other)->isHidden(), other != tag);
    }
    // One announcement per show, including the first editor screen from setEditorView.
    EXPECT_EQ(announced,
        (QList<KVViewTag> {KVViewTag::editor, KVViewTag::processing, KVViewTag::success, KVViewTag::editor}));

    // A screen without a view leaves the window empty and the tag as it was.
    window().setScreenView(KVViewTag::success, nullptr);
    window().showViewWithTag(KVViewTag::success);
    EXPECT_EQ(window().currentView(), nullptr);
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    // The previous screen stays hidden after the empty show.
    EXPECT_TRUE(editor->isHidden());
}

TEST_F(MainWindow, TitleNamesTheSelectedPhoto)
{
    EXPECT_EQ(KVMainEditorWindowController::windowTitleFor(QStringLiteral("Korvane"), std::nullopt, 5),
        QStringLiteral("Korvane"));
    // The index is zero-based, so index 1 of 5 reads as "2 of 5".
    EXPECT_EQ(KVMainEditorWindowController::windowTitleFor(QStringLiteral("100% Korvane"), 1, 5),
        QStringLiteral("100% Korvane — 2 of 5"));

    std::optional<qint64> selected;
    // The provider is read when a screen is shown, so a new selection reaches the title only on
    // the next showViewWithTag.
    window().setSelectedIndexProvider([&] { return selected; });
    delegate->setPathsToProcess({"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg", "/e.jpg"});
    window().showViewWithTag(KVViewTag::editor);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Korvane"));
    selected = 1;
    window().showViewWithTag(KVViewTag::editor);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Korvane — 2 of 5"));
    window().showViewWithTag(KVViewTag::processing);
    // Other screens drop the position even while a photo is selected.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Korvane"));
}

// Files and folders dropped on the editor reach the intake; during a batch or on another screen
// the window refuses the drag.
TEST_F(MainWindow, DropsReachTheIntakeOnlyInTheEditorWhileIdle)
{
    QList<QStringList> taken;
    delegate->setFileIntake([&](const QStringList &paths) { taken << paths; });
    const QList<QUrl> urls {QUrl::fromLocalFile(QStringLiteral("/photos/a b.jpg")),
        QUrl::fromLocalFile(QStringLiteral("/photos/trip")), QUrl(QStringLiteral("sftp://host/c.jpg"))};

    struct Case
    {
        KVViewTag screen;
        bool processing;
        bool accepted;
    };
    const Case cases[] = {
        {KVViewTag::editor, false, true},
        {KVViewTag::editor, true, false},
        {KVViewTag::processing, true, false},
        {KVViewTag::success, false, false},
    };
    for (const Case &c : cases) {
        // Labels each case by screen value times ten plus the processing flag.
        SCOPED_TRACE(int(c.screen) * 10 + c.processing);
        taken.clear();
        window().showViewWithTag(c.screen);
        // Marks the batch as running without starting one.
        delegate->batch().setProcessingForTesting(c.processing);
        EXPECT_EQ(dragAndDrop(urls), c.accepted);
        // Only the local paths arrive, in drop order, as one list; the sftp URL is left out.
        const QList<QStringList> expected = c.accepted
            ? QList<QStringList> {{QStringLiteral("/photos/a b.jpg"), QStringLiteral("/photos/trip")}}
            : QList<QStringList> {};
        EXPECT_EQ(taken, expected);
    }
    delegate->batch().setProcessingForTesting(false);
    window().showViewWithTag(KVViewTag::editor);
    taken.clear();
    // A drop of only remote URLs is still accepted in the idle editor but passes nothing to the
    // intake.
    EXPECT_TRUE(dragAndDrop({QUrl(QStringLiteral("https://example.org/x.jpg"))}));
    EXPECT_TRUE(taken.isEmpty()); // nothing local to take in
}

TEST_F(MainWindow, FrameIsRestoredOrTheWindowCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With no stored frame, restoreFrame fails and the window is centred on the primary screen's
    // available area.
    EXPECT_FALSE(window().restoreFrame());
    EXPECT_EQ(window().geometry().center(), screen.center());

    window().setGeometry(40, 60, 700, 500);
    window().saveFrame();
    // A new controller built on the same defaults takes the saved 700 by 500 size when
    // constructed.
    KVMainEditorWindowController next(defaults);
    EXPECT_EQ(next.geometry().size(), QSize(700, 500));
    EXPECT_TRUE(next.restoreFrame());

    // A stored frame that is not one is ignored.
    defaults.setObject(KVMainEditorWindowController::frameAutosaveName(), QByteArray("junk"));
    KVMainEditorWindowController afterJunk(defaults);
    EXPECT_EQ(afterJunk.geometry().center(), screen.center());
}

TEST_F(MainWindow, ScreenChangeIsAnnounced)
{
    int posted = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(&owner,
        rawValue(KVNotification::mainEditorWindowDidChangeScreen), nullptr, [&](const auto &) { ++posted; });
    // Counted right after the call returns, so the post is synchronous.
    window().windowDidChangeScreen();
    EXPECT_EQ(posted, 1);
}

// With no photos listed, the hint beside + shows whole at every size the window allows: at the
// smallest it wraps into more lines, and the bar makes room for them. Once photos are listed, the
// strip takes its own height again.
TEST_F(MainWindow, TheEmptyListHintShowsWholeAtEverySize)
{
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    QLabel *hint = editor->lblGalleryHint();
    const QSize sizes[] = {QSize(1, 1), QSize(900, 600), QSize(1600, 1000)}; // the first: the smallest
    for (const QSize size : sizes) {
        window().resize(size);
        ASSERT_TRUE(testsupport::settleLayouts());
        // Reports the size actually reached, not the one requested.
        SCOPED_TRACE(testing::Message() << window().width() << " x " << window().height());
        ASSERT_TRUE(hint->isVisible());
        EXPECT_LE(hint->minimumSizeHint().width(), hint->width());
        // Both the minimum width and the height needed at the current width fit, so no line of the
        // hint is cut.
        EXPECT_LE(hint->heightForWidth(hint->width()), hint->height());
        // Nothing that holds it cuts it off.
        for (QWidget *held = hint; held != &window(); held = held->parentWidget()) {
            EXPECT_TRUE(held->parentWidget()->rect().contains(held->geometry()))
                << held->metaObject()->className() << " " << held->objectName().toStdString();
        }
    }

    window().resize(1, 1);
    delegate->setPathsToProcess({dir.write(QStringLiteral("a.jpg"), "photo")});
    // One listed file is enough to hide the hint; showAddedPhotos(0) shows the list with index 0.
    editor->showAddedPhotos(0);
    ASSERT_TRUE(testsupport::settleLayouts());
    EXPECT_FALSE(hint->isVisible());
    // The strip's container shrinks back to the strip's own height instead of keeping room for the
    // wrapped hint.
    EXPECT_EQ(editor->galleryScrollView()->parentWidget()->height(), editor->galleryScrollView()->height());
}
