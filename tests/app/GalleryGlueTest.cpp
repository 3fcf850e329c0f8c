/*
 * Exercises the glue between the main editor view controller and its thumbnail gallery. A fake
 * host owns the path list and counts requests, and a scripted alert runner records each question
 * asked. The fixture builds the editor inside a sized window, records preview refresh signals and
 * presented context menus, and drives the asynchronous grid layout to rest with settle. Tests
 * cover the empty hint, selection across reloads, edge masks beside the selection, removing and
 * clearing with the don't-ask-again default, scrolling with margins, context menu actions,
 * background thumbnails, the post-processing reload and screen changes.
 */
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include "app/Alerts.h"
#include "app/KVEditorHost.h"
#include "app/KVMainEditorViewController.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "gallery/KVThumbnailCache.h"
#include "gallery/KVThumbnailQueue.h"
#include "gallery/KVThumbnailViewController.h"
#include "model/KVNotification.h"
#include "model/KVUserDefaultsKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the editor's host: pathsToProcess hands out the live list, so the test and the
// editor edit the same QStringList, while the other overrides only count or record calls.
struct FakeHost : KVEditorHost
{
    QStringList paths;
    QStringList revealed;
    int openPanels = 0;
    int starts = 0;

    KVSettings shared;
    QStringList &pathsToProcess() override { return paths; }
    KVSettings &settings() override { return shared; }
    void showOpenPanel() override { ++openPanels; }
    void startProcessing() override { ++starts; }
    void selectFileInFileViewer(const QString &path) override { revealed << path; }
};

/// Answers every question with `answer` and writes each down as "title | buttons | box".
struct ScriptedAlerts : AlertRunner
{
    // The second field is the suppression box state as these tests use it, 0 unticked and 1
    // ticked; tests set answer before each alert they expect.
    AlertAnswer answer {KVModalResponse::firstButton, 0};
    QStringList asked;

    AlertAnswer run(const AlertRequest &request) override
    {
        // A question without a suppression box leaves the third part empty, which the missing-file
        // test matches by its " | Yes,No | " ending.
        asked << request.title + " | " + request.buttons.join(",") + " | "
                + (request.showsSuppressionButton ? request.suppressionTitle : QString());
        return answer;
    }
};

// Reset before and after every test, so one test's stored answer cannot leak into the next.
const QString clearKey = rawValue(KVUserDefaultsKeys::dontAskAgainClearGallery);

class GalleryGlue : public testing::Test
{
protected:
    testsupport::TempDir dir;
    FakeHost host;
    ScriptedAlerts alerts;
    QWidget window;
    KVMainEditorViewController *editor = nullptr;
    int previewRefreshes = 0;
    QList<QMenu *> menus;

    void SetUp() override
    {
        // Cleared before the editor is built so that clearing starts out asking.
        platform::UserDefaults::standard().removeObject(clearKey);
        // Alerts raised by the editor go to the scripted runner until TearDown sets the current
        // runner back to null.
        AlertRunner::setCurrent(&alerts);
        // The strip gets 400 points beside the sidebar and the options pane.
        window.resize(1110, 300);
        // Passing window as parent ties the editor to the fixture's window, so the test never
        // deletes it itself.
        editor = new KVMainEditorViewController(&host, &window);
        editor->setGeometry(window.rect());
        QObject::connect(
            editor, &KVMainEditorViewController::previewRefreshRequested, [this] { ++previewRefreshes; });
        // The presenter replaces showing the menu, so a right click records the menu instead of
        // opening a popup.
        editor->setMenuPresenter([this](QMenu *menu, const QPoint &) { menus << menu; });
        window.show();
        settle();
    }
    void TearDown() override
    {
        AlertRunner::setCurrent(nullptr);
        platform::UserDefaults::standard().removeObject(clearKey);
    }

    BCCollectionViewTCX *grid() const { return editor->thumbnailCollectionView(); }

    void settle()
    {
        // Layout finishes on the layout manager and posts its results back; repeating wait,
        // deliver and process lets follow-up posts settle. Twenty rounds is a fixed count, not a
        // check that nothing remains.
        for (int round = 0; round < 20; ++round) {
            grid()->layoutManager()->waitUntilIdle();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    /// Lists `count` small photos and shows them, selecting `index`.
    void addPhotos(int count, qint64 index = -1)
    {
        // Starts at the current list size, so a later call adds only the missing photos; each file
        // gets a different colour from i * 20.
        for (int i = host.paths.size(); i < count; ++i) {
            const QString path = dir.file(QStringLiteral("photo-%1.jpg").arg(i));
            fixtures::write(fixtures::uniform(60, 40, {double(i * 20), 90, 200}), path);
            host.paths << path;
        }
        // An index of -1 names no item; the tests show the first photo is then selected if nothing
        // was.
        editor->reloadGalleryWithIndexOfItemToSelect(index);
        settle();
    }
    KVThumbnailViewController *item(qint64 index) const
    {
        return qobject_cast<KVThumbnailViewController *>(grid()->viewControllerForItemAtIndex(index));
    }
    // nullopt means the thumbnail is drawn whole; a rect is the part left visible of the 45 by 30
    // thumbnail.
    std::optional<QRect> maskOf(qint64 index) const { return item(index)->imageView()->maskRect(); }
};

TEST_F(GalleryGlue, EmptyGalleryShowsTheHint)
{
    EXPECT_TRUE(editor->lblGalleryHint()->isVisible());
    EXPECT_FALSE(editor->galleryScrollView()->isVisible());
    EXPECT_FALSE(editor->btnRemoveFromGallery()->isVisible());
    EXPECT_FALSE(editor->btnStart()->isEnabled());
    EXPECT_EQ(editor->selectedIndex(), kNotFound);
    // With no photos the add button still reaches the host's open panel.
    QTest::mouseClick(editor->btnAddToGallery(), Qt::LeftButton);
    EXPECT_EQ(host.openPanels, 1);
}

TEST_F(GalleryGlue, ReloadSelectsAndKeepsTheSelection)
{
    addPhotos(5);
    EXPECT_FALSE(editor->lblGalleryHint()->isVisible());
    EXPECT_TRUE(editor->galleryScrollView()->isVisible());
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {0}); // -1 without a selection: the first
    EXPECT_EQ(editor->previewImagePath(), host.paths[0]);

    editor->reloadGalleryWithIndexOfItemToSelect(3);
    settle();
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {3});
    EXPECT_EQ(editor->selectedIndex(), 3);
    EXPECT_EQ(editor->previewImagePath(), host.paths[3]);

    // Files were dropped but none was taken: the list is deselected and refilled with -1; the
    // photo shown stays.
    grid()->deselectAllItems();
    editor->reloadGalleryWithIndexOfItemToSelect(-1);
    settle();
    // The refill with -1 brings back the previewed photo's selection instead of falling back to
    // the first.
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {3});
    EXPECT_EQ(editor->previewImagePath(), host.paths[3]);
}

TEST_F(GalleryGlue, NeighboursOfTheSelectionTrimTheirFacingEdges)
{
    addPhotos(6, 3);
    // 43 of 45 points wide: the 2 points facing the selected photo are cut, on the right of the
    // left neighbour and from x = 2 on the right neighbour.
    EXPECT_EQ(maskOf(2), QRect(0, 0, 43, 30)); // trailing edge
    EXPECT_EQ(maskOf(4), QRect(2, 0, 43, 30)); // leading edge
    // Neither the selected photo nor photo 5, which is not beside it, is trimmed.
    EXPECT_EQ(maskOf(3), std::nullopt);
    EXPECT_EQ(maskOf(5), std::nullopt);

    QTest::mouseClick(
        grid(), Qt::LeftButton, Qt::NoModifier, grid()->rectOfItemAtIndex(0).center().toPoint());
    EXPECT_EQ(editor->selectedIndex(), 0);
    EXPECT_EQ(maskOf(1), QRect(2, 0, 43, 30));
    EXPECT_EQ(maskOf(2), std::nullopt);
    EXPECT_EQ(maskOf(4), std::nullopt);
}

TEST_F(GalleryGlue, RemovingSelectsTheNextPhoto)
{
    addPhotos(5, 4);
    const QStringList before = host.paths;
    // Removes the selected photo, the last of five.
    QTest::mouseClick(editor->btnRemoveFromGallery(), Qt::LeftButton);
    settle();
    EXPECT_EQ(host.paths, before.mid(0, 4));
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {3}); // the new last photo
    EXPECT_EQ(editor->previewImagePath(), before[3]);

    editor->removeFromGalleryImageAt(1);
    settle();
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {1}); // the photo that took its place
    EXPECT_EQ(editor->previewImagePath(), before[2]);
    editor->removeFromGalleryImageAt(7); // out of range: ignored
    editor->removeFromGalleryImageAt(-1);
    // Only the two in-range removals took effect: 5 minus 2 leaves 3.
    EXPECT_EQ(host.paths.size(), 3);

    // Emptying the list one by one returns the editor to the state of the empty-gallery test.
    for (int i = 0; i < 3; ++i) {
        editor->removeFromGalleryImageAt(0);
        settle();
    }
    EXPECT_TRUE(host.paths.isEmpty());
    EXPECT_TRUE(editor->lblGalleryHint()->isVisible());
    EXPECT_FALSE(editor->galleryScrollView()->isVisible());
    EXPECT_FALSE(editor->btnStart()->isEnabled());
    EXPECT_EQ(editor->previewImagePath(), std::nullopt);
}

TEST_F(GalleryGlue, ClearingAsksUnlessToldNotTo)
{
    addPhotos(3);
    // With Alt reported as held, removeFromGallery acts on the whole list, as the recorded
    // question shows.
    editor->setModifierSource([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
    auto cache = editor->thumbnailCache();
    // Waits until all three thumbnails are cached, so the clear can be seen to empty the cache.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cache->count() == 3; }));

    // "No", even with the box ticked, changes nothing.
    alerts.answer = {KVModalResponse::secondButton, 1};
    editor->removeFromGallery();
    EXPECT_EQ(alerts.asked, QStringList {"Remove all photos from the list? | Yes,No | Don’t ask again"});
    EXPECT_EQ(host.paths.size(), 3);
    EXPECT_EQ(cache->count(), 3);
    // A ticked box with No does not store the key.
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(clearKey));

    // "Yes" with the box ticked clears and stops asking.
    alerts.answer = {KVModalResponse::firstButton, 1};
    editor->removeFromGallery();
    settle();
    EXPECT_TRUE(host.paths.isEmpty());
    EXPECT_EQ(cache->count(), 0);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(clearKey));
    EXPECT_EQ(grid()->itemCount(), 0); // the grid let go of the photos too
    EXPECT_EQ(editor->previewImagePath(), std::nullopt);

    addPhotos(2);
    alerts.asked.clear();
    // The stored key makes clearGallery skip the question.
    editor->clearGallery();
    EXPECT_TRUE(alerts.asked.isEmpty());
    EXPECT_TRUE(host.paths.isEmpty());
}

TEST_F(GalleryGlue, AClearedGalleryNeverSelectsARemovedPhoto)
{
    addPhotos(4, 2);
    // Stored directly so clearGallery runs without asking.
    platform::UserDefaults::standard().setBool(clearKey, true);
    editor->clearGallery();
    settle();
    // Counted after the clear, so only refreshes caused by the resize would show.
    const int refreshes = previewRefreshes;
    window.resize(700, 260);
    grid()->viewDidResize(); // what any later frame change of the grid runs
    settle();
    // The resize must not reselect the removed photo at 2 or refresh the preview.
    EXPECT_TRUE(grid()->selectionIndexes().isEmpty());
    EXPECT_EQ(editor->previewImagePath(), std::nullopt);
    EXPECT_EQ(previewRefreshes, refreshes);

    addPhotos(2); // a fresh list starts at its first photo
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {0});
}

TEST_F(GalleryGlue, SelectedPhotoIsScrolledIntoViewWithAMargin)
{
    addPhotos(40);
    // The visible width before any scrolling, compared at the end.
    const QRectF bounds = grid()->clipBounds();
    editor->reloadGalleryWithIndexOfItemToSelect(30);
    settle();
    // The strip scrolls just enough to show item 30 with a 2-point margin past its trailing edge;
    // with photos on both sides out of view, both edges fade.
    EXPECT_EQ(grid()->clipBounds().right(), grid()->rectOfItemAtIndex(30).right() + 2);
    EXPECT_TRUE(editor->shouldFadeLeadingEdge());
    EXPECT_TRUE(editor->shouldFadeTrailingEdge());
    editor->reloadGalleryWithIndexOfItemToSelect(10);
    settle();
    // Scrolling back leaves the same 2-point margin before the leading edge.
    EXPECT_EQ(grid()->clipBounds().left(), grid()->rectOfItemAtIndex(10).left() - 2);

    editor->reloadGalleryWithIndexOfItemToSelect(39);
    settle();
    // At the last photo nothing lies beyond the trailing edge, so it stops fading; the leading
    // edge does the same at photo 0.
    EXPECT_FALSE(editor->shouldFadeTrailingEdge());
    editor->reloadGalleryWithIndexOfItemToSelect(0);
    settle();
    EXPECT_FALSE(editor->shouldFadeLeadingEdge());
    // Scrolling never changes the visible width.
    EXPECT_EQ(grid()->clipBounds().width(), bounds.width());
}

TEST_F(GalleryGlue, ContextMenuActsOnThePressedPhoto)
{
    addPhotos(4);
    QTest::mouseClick(
        grid(), Qt::RightButton, Qt::NoModifier, grid()->rectOfItemAtIndex(2).center().toPoint());
    // The right click selects the pressed photo and hands its menu to the presenter.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {2});
    QStringList titles;
    for (QAction *action : menus[0]->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList {"Show in File Manager", "Remove from List", "Remove All from List"}));

    // Builds the same menu directly, without a click; action 0 reveals the file in the host.
    QMenu *menu = editor->contextMenuForItemAtIndex(2);
    menu->actions()[0]->trigger();
    EXPECT_EQ(host.revealed, QStringList {host.paths[2]});

    // The file is gone: asked, then removed from the list.
    const QString gone = host.paths[1];
    // With the file deleted, revealing it brings up a question, and the first button drops the
    // path from the list.
    QFile::remove(gone);
    alerts.answer = {KVModalResponse::firstButton, 0};
    editor->contextMenuForItemAtIndex(1)->actions()[0]->trigger();
    settle();
    EXPECT_EQ(alerts.asked.size(), 1);
    EXPECT_TRUE(alerts.asked[0].endsWith(" | Yes,No | "));
    EXPECT_FALSE(host.paths.contains(gone));

    // Action 1 removes only that photo: 3 minus 1 leaves 2.
    editor->contextMenuForItemAtIndex(0)->actions()[1]->trigger();
    settle();
    EXPECT_EQ(host.paths.size(), 2);
    // A right click at the strip's far end, past the last of two items, presents no menu.
    QTest::mouseClick(grid(), Qt::RightButton, Qt::NoModifier, QPoint(grid()->width() - 1, 5)); // no item
    EXPECT_EQ(menus.size(), 1);
}

TEST_F(GalleryGlue, ThumbnailsLoadInTheBackground)
{
    addPhotos(3);
    const QString corrupt = dir.write("corrupt.jpg", "definitely not a JPEG");
    const QString missing = dir.file("missing.jpg");
    // Appended after the three real photos, so index 3 is the damaged file and index 4 the path
    // with no file.
    host.paths << corrupt << missing;
    editor->reloadGalleryWithIndexOfItemToSelect(0);
    settle();
    auto *queue = editor->thumbnailQueue();
    // settle runs inside the wait so that results posted back by the queue are delivered while
    // waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        return queue->pendingCount() == 0 && editor->thumbnailCache()->count() == 3;
    }));
    for (int i = 0; i < 3; ++i) {
        const QImage shown = item(i)->imageView()->image();
        EXPECT_EQ(shown.size(), QSize(45, 30));
        EXPECT_NE(shown.cacheKey(), KVMainEditorViewController::photoPlaceholderImage().cacheKey()) << i;
    }
    // The damaged file keeps the placeholder and is not tried again on every refill.
    EXPECT_EQ(item(3)->imageView()->image().cacheKey(),
        KVMainEditorViewController::photoPlaceholderImage().cacheKey());
    // A missing file gets a different placeholder from an unreadable one.
    EXPECT_EQ(item(4)->imageView()->image().cacheKey(),
        KVMainEditorViewController::photoLostPlaceholderImage().cacheKey());
    // Kept so the refill below can show that it requests no thumbnail again, the damaged file's
    // included.
    const qint64 made = queue->madeCount();
    EXPECT_EQ(made, 4);
    editor->reloadGalleryWithIndexOfItemToSelect(3);
    settle();
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(queue->madeCount(), made);
}

TEST_F(GalleryGlue, AfterProcessingTheFirstPhotoIsShown)
{
    addPhotos(3, 2);
    // After processing, the first photo is selected whatever was selected before, here index 2.
    editor->reloadGalleryAfterProcessingComplete();
    settle();
    EXPECT_EQ(grid()->selectionIndexes(), IndexSet {0});
    EXPECT_EQ(editor->previewImagePath(), host.paths[0]);

    host.paths.clear();
    // With the list emptied, the same reload shows the hint and empties the grid.
    editor->reloadGalleryAfterProcessingComplete();
    settle();
    EXPECT_TRUE(editor->lblGalleryHint()->isVisible());
    EXPECT_EQ(grid()->itemCount(), 0);
}

TEST_F(GalleryGlue, ScreenChangeRefreshesThePreviewAndTheStripHeight)
{
    addPhotos(2);
    const int refreshes = previewRefreshes;
    // Fixed at 50 so that the maximum of 35 set by the notification is visibly different.
    editor->galleryScrollView()->setFixedHeight(50);
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::mainEditorWindowDidChangeScreen));
    // Checked right after post, with no event processing, so the refresh happens during the post.
    EXPECT_EQ(previewRefreshes, refreshes + 1);
    EXPECT_EQ(editor->galleryScrollView()->maximumHeight(), 35);
}

} // namespace
