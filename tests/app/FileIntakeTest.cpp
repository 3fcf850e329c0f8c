/*
 * Tests how dropped or opened photos and folders enter the list through the application delegate
 * of `AppDelegateFixture`. `processDraggedOrOpenedItems` walks folders, takes photos by their file
 * extension, refuses animations and records each dropped folder; the main editor's gallery then
 * shows and selects the result. Alerts normally go to the fixture's `ScriptedAlertRunner`, which
 * records them. One test switches to real message boxes and answers them from a timer. Every case
 * builds its files inside the fixture's temporary folder; cases that need a fresh start call
 * `makeDelegate`.
 */
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"

#include "app/KVMainEditorViewController.h"
#include "engine/KVFileIntake.h"
#include "engine/KVOutputReservations.h"
#include "gallery/BCCollectionViewTCX.h"
#include "model/Localizer.h"
#include "support/ImageFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

class FileIntake : public AppDelegateFixture
{
protected:
    /// A GIF of `frames` frames at `name` inside the temporary folder.
    QString gif(const QString &name, int frames)
    {
        // The strip is 4 pixels wide and 4 rows tall per frame, and `page-height` of 4 marks each
        // band as one frame; three frames make 12 rows. The metadata is set on a copy so it
        // changes only this image.
        vips::VImage strip = fixtures::uniform(4, 4 * frames, {200, 30, 30});
        strip = strip.copy();
        strip.set("page-height", 4);
        // Creates the parent folders so names with subfolders can be written.
        QDir().mkpath(QFileInfo(dir.file(name)).absolutePath());
        return fixtures::write(strip, dir.file(name));
    }

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const AlertRequest &request : alerts.requests)
            titles << request.title;
        return titles;
    }

    // Takes its list by value, so the caller's list stays in its order. Used where the walk order
    // is not fixed.
    static QStringList sorted(QStringList paths)
    {
        paths.sort();
        return paths;
    }

    // Collects every alert request; the real-message-box test installs it again as the current
    // runner when it ends.
    ScriptedAlertRunner alerts;
};

} // namespace

// A dropped folder is walked at every depth: photos of the supported types are taken by their
// names, animations are refused with one alert, and the folder is recorded with itself as value.
TEST_F(FileIntake, FoldersAreWalkedAndAnimationsRefused)
{
    // Taken: the supported extensions in any letter case, at any depth including hidden folders,
    // and a one-frame GIF. A file named like a JPEG is taken even when its content is not one.
    const QString trip = dir.file(QStringLiteral("trip"));
    const QStringList accepted {dir.write(QStringLiteral("trip/a.jpg"), "jpeg"),
        dir.write(QStringLiteral("trip/deep/er/b.JPEG"), "jpeg"),
        dir.write(QStringLiteral("trip/c.png"), "png"), dir.write(QStringLiteral("trip/d.TIF"), "tiff"),
        dir.write(QStringLiteral("trip/e.bmp"), "bmp"), dir.write(QStringLiteral("trip/f.heic"), "heic"),
        gif(QStringLiteral("trip/still.gif"), 1),
        dir.write(QStringLiteral("trip/x.jpg"), "not a JPEG: accepted by name, fails in the batch"),
        dir.write(QStringLiteral("trip/.hidden/g.jpg"), "jpeg")};
    // Left out: GIFs of two and three frames, a text file, a `.heif` file, a file with no
    // extension, and a folder named like a photo.
    gif(QStringLiteral("trip/moving.gif"), 2);
    gif(QStringLiteral("trip/also-moving.gif"), 3);
    dir.write(QStringLiteral("trip/notes.txt"), "text");
    dir.write(QStringLiteral("trip/h.heif"), "heif");
    dir.write(QStringLiteral("trip/no-extension"), "jpeg");
    QDir().mkpath(dir.file(QStringLiteral("trip/folder.jpg")));
    // A link from inside the folder back to it; the walk must still end and take each photo once.
    QFile::link(trip, trip + "/loop"); // a link back up is not followed
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);

    // The trailing slash is dropped in the recorded folder key. The empty folder and the missing
    // file add nothing and raise no alert, and both animations together raise one alert.
    delegate->processDraggedOrOpenedItems({trip + "/", empty, dir.file(QStringLiteral("missing.jpg"))});
    EXPECT_EQ(sorted(delegate->pathsToProcess()), sorted(accepted));
    EXPECT_EQ(delegate->rootFoldersDictionary(), (QMap<QString, QString> {{trip, trip}}));
    EXPECT_EQ(alertTitles(), QStringList {text("alert.animatedFileFound.title")});
    EXPECT_EQ(alerts.requests[0].style, KVAlertStyle::critical);

    KVMainEditorViewController *editor = delegate->mainEditorVC();
    EXPECT_FALSE(editor->btnRemoveFromGallery()->isHidden());
    EXPECT_FALSE(editor->btnStart()->isEnabled()); // no setting is on yet
    // The gallery selects its first item asynchronously, so the test waits for it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor->selectedIndex() == 0; }));
}

// What each drop adds, which alerts it raises and which photo the gallery selects.
TEST_F(FileIntake, DropsAddNewPhotosOnceAndTellWhenNothingCouldBeAdded)
{
    // What each drop adds, which alerts it raises and which photo the gallery selects.
    const QString a = dir.write(QStringLiteral("a.jpg"), "jpeg");
    const QString b = dir.write(QStringLiteral("b.png"), "png");
    const QString c = dir.write(QStringLiteral("c.jpg"), "jpeg");
    const QString text_ = dir.write(QStringLiteral("notes.txt"), "text");
    const QString moving = gif(QStringLiteral("moving.gif"), 2);
    const QString animated = text("alert.animatedFileFound.title");
    const QString unsupported = text("alert.unsupportedFileFormat.title");
    struct Case
    {
        const char *name;
        QStringList listed, dropped, afterwards, alerts;
        qint64 selected;
    };
    // Dropping only animations onto an empty list raises both the animation alert and the
    // unsupported-format alert. An unsupported drop onto a listed photo raises no alert. A photo
    // already listed is not added again, and the gallery selects its place, 1 for b. New photos
    // are appended in drop order, skipping listed ones, and the first new one, c at index 1, is
    // selected.
    const Case cases[] = {
        {"unsupported on an empty list", {}, {text_}, {}, {unsupported}, -1},
        {"only animations on an empty list", {}, {moving}, {}, {animated, unsupported}, -1},
        {"unsupported on a listed photo", {a}, {text_}, {a}, {}, 0},
        {"a photo already listed", {a, b, c}, {b}, {a, b, c}, {}, 1},
        {"new and listed photos", {a}, {c, a, b}, {a, c, b}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh delegate and an empty alert record for every case.
        makeDelegate();
        alerts.requests.clear();
        delegate->setPathsToProcess(c.listed);
        KVMainEditorViewController *editor = delegate->mainEditorVC();
        // The gallery is first settled on item 0, so a later change of selection comes from the
        // drop. With an empty list there is nothing to wait for.
        editor->reloadGalleryWithIndexOfItemToSelect(0);
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return c.listed.isEmpty() || editor->selectedIndex() == 0; }));

        delegate->processDraggedOrOpenedItems(c.dropped);
        EXPECT_EQ(delegate->pathsToProcess(), c.afterwards);
        EXPECT_EQ(alertTitles(), c.alerts);
        if (c.selected >= 0)
            EXPECT_TRUE(testsupport::waitUntil([&] { return editor->selectedIndex() == c.selected; }));
    }
}

// Photos chosen with the window's add button appear in its gallery: the remove button shows, the
// grid holds a thumbnail for every listed photo and selects the first photo of each choice.
TEST_F(FileIntake, AddedPhotosShowInTheWindowsGallery)
{
    // Writes real 60×40 images so the gallery can make thumbnails for them.
    const auto photo = [&](const char *name) {
        return fixtures::write(
            fixtures::uniform(60, 40, {90, 120, 200}), dir.file(QString::fromLatin1(name)));
    };
    const QString a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    BCCollectionViewTCX *grid = editor->thumbnailCollectionView();
    window().resize(1200, 800);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_FALSE(editor->btnRemoveFromGallery()->isVisible());

    struct Case
    {
        const char *name;
        QStringList chosen;
        qint64 selected;
    };
    const Case cases[] = {
        {"two photos into an empty gallery", {a, b}, 0},
        {"a new photo beside one already listed", {c, a}, 2},
    };
    for (const Case &step : cases) {
        SCOPED_TRACE(step.name);
        // The open panel is answered with this step's photos instead of showing a dialog.
        delegate->setOpenPanelRunner([&](const QStringList &) { return std::optional(step.chosen); });
        // The click is queued, so it runs from the event loop that `waitUntil` spins below.
        QTimer::singleShot(
            0, editor, [editor] { QTest::mouseClick(editor->btnAddToGallery(), Qt::LeftButton); });
        // At least one more photo than now must be listed before the gallery is checked.
        const qint64 listed = delegate->pathsToProcess().size() + 1;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            // Waits until the remove button shows, the grid has one item and one visible item view
            // per listed photo, and the expected photo is selected. In the second step c is new
            // and a is already listed, so the list becomes a, b, c and c at index 2 is selected.
            return delegate->pathsToProcess().size() >= listed && editor->btnRemoveFromGallery()->isVisible()
                && grid->itemCount() == delegate->pathsToProcess().size()
                && qint64(grid->visibleViewControllers().size()) == grid->itemCount()
                && grid->selectionIndexes() == IndexSet {step.selected};
        }));
    }
    EXPECT_EQ(delegate->pathsToProcess(), (QStringList {a, b, c}));
    for (const auto &[index, item] : grid->visibleViewControllers())
        EXPECT_TRUE(item->isVisible()) << index;
}

// Photos and folders left out for a reason the user would not guess (an earlier output folder, a
// pipe named like a photo, a photo or folder that cannot be opened) are named in one message box
// with their reasons, once the photos taken show; when nothing could be added, the box gives those
// reasons instead of the photo types Korvane takes. Files that are not photos go unmentioned.
TEST_F(FileIntake, TheWindowSaysWhatItLeftOutAndWhy)
{
    // Makes a named pipe with a photo's name, readable and writable only by the owner.
    const auto fifo = [&](const QString &name) {
        const QString path = dir.file(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    };
    // Writes a photo whose permission bits are all cleared, so it cannot be opened.
    const auto locked = [&](const QString &name) {
        const QString path = dir.write(name, "jpeg");
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        return path;
    };
    const QString shoot = dir.file(QStringLiteral("shoot"));
    QDir().mkpath(shoot);
    const QString photo =
        fixtures::write(fixtures::uniform(60, 40, {90, 120, 200}), dir.file(QStringLiteral("shoot/a.jpg")));
    dir.write(QStringLiteral("shoot/notes.txt"), "text");
    // The folder is created through `KVOutputReservations`, marking it as one photos were written
    // into. Its own JPEG must therefore be left out with that reason.
    const QString output = dir.file(QStringLiteral("shoot/[Watermark]"));
    KVOutputReservations reservations;
    ASSERT_TRUE(reservations.createFolderIfNeeded(output));
    dir.write(QStringLiteral("shoot/[Watermark]/a.jpg"), "an earlier output");
    const QString pipe = fifo(QStringLiteral("shoot/b.jpg"));
    const QString unreadable = locked(QStringLiteral("shoot/c.jpg"));
    // Nothing here can be added: seven photos left out, one of them unreadable, and a text file.
    const QString blocked = dir.file(QStringLiteral("blocked"));
    const QString blockedPhoto = locked(QStringLiteral("blocked/a.jpg"));
    QStringList blockedPipes;
    for (int i = 1; i <= 6; ++i)
        blockedPipes << fifo(QStringLiteral("blocked/p%1.jpg").arg(i));
    dir.write(QStringLiteral("blocked/notes.txt"), "text");
    testsupport::FilePermissionsEnforced enforced;
    // Confirms the cleared permissions really stop the file from opening in this run; otherwise
    // the "cannot be opened" reasons below could not appear.
    ASSERT_FALSE(QFile(unreadable).open(QIODevice::ReadOnly));

    KVMainEditorViewController *editor = delegate->mainEditorVC();
    BCCollectionViewTCX *grid = editor->thumbnailCollectionView();
    window().resize(1200, 800);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The real message boxes, answered with Return once they show; each box's title and text,
    // with how many photos the gallery showed behind it.
    AlertRunner::setCurrent(nullptr);
    const auto scriptedAgain = qScopeGuard([this] { AlertRunner::setCurrent(&alerts); });
    QStringList boxes;
    QList<qint64> galleryBehind;
    QPointer<QMessageBox> answered;
    QTimer watcher;
    // Every 5 ms the watcher looks for a visible modal message box it has not yet answered. The
    // guarded pointer `answered` keeps the same box from being recorded twice and becomes null
    // when that box is deleted. For each new box it records the text, informative text and the
    // gallery's item count behind it, then presses Return.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered)
            return;
        answered = box;
        boxes << box->text() + u'\n' + box->informativeText();
        galleryBehind << grid->itemCount();
        QTest::keyClick(box, Qt::Key_Return);
    });
    watcher.start(5);
    const auto addWithTheAddButton = [&](const QString &folder) {
        boxes.clear();
        galleryBehind.clear();
        delegate->setOpenPanelRunner(
            [folder](const QStringList &) { return std::optional(QStringList {folder}); });
        QTimer::singleShot(
            0, editor, [editor] { QTest::mouseClick(editor->btnAddToGallery(), Qt::LeftButton); });
        // Done once a box has been recorded and no modal widget is left.
        return testsupport::waitUntil([&] { return !boxes.isEmpty() && !QApplication::activeModalWidget(); });
    };

    ASSERT_TRUE(addWithTheAddButton(shoot));
    EXPECT_EQ(delegate->pathsToProcess(), QStringList {photo});
    // The box showed after the one photo taken was already in the gallery.
    EXPECT_EQ(galleryBehind, QList<qint64> {1});
    // The reason text is the system's message for a denied permission, read in the local encoding.
    const QString permissionDenied = QString::fromLocal8Bit(std::strerror(EACCES));
    EXPECT_EQ(boxes,
        QStringList {QStringLiteral("3 photos or folders were not added\nKorvane left these out:\n"
                                    "• %1: a folder Korvane wrote photos into\n"
                                    "• %2: not a file but a pipe, socket or device\n"
                                    "• %3: the photo cannot be opened (%4)")
                         .arg(output, pipe, unreadable, permissionDenied)});

    makeDelegate();
    editor = delegate->mainEditorVC();
    grid = editor->thumbnailCollectionView();
    window().resize(1200, 800);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_TRUE(addWithTheAddButton(blocked));
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());
    // Seven items are left out, but five are named: the unreadable photo first, then the first
    // four pipes. The remaining 7 − 5 = 2 are counted in a closing line.
    QStringList lines {
        QStringLiteral("• %1: the photo cannot be opened (%2)").arg(blockedPhoto, permissionDenied)};
    for (const QString &shown : blockedPipes.first(4))
        lines << QStringLiteral("• %1: not a file but a pipe, socket or device").arg(shown);
    lines << QStringLiteral("and 2 more.");
    EXPECT_EQ(boxes,
        QStringList {QStringLiteral("No photos were added\nKorvane left these out:\n") + lines.join(u'\n')});
}

// The recorded folders are forgotten by the first intake after the list was emptied.
TEST_F(FileIntake, AnEmptiedListForgetsItsFolders)
{
    // The recorded folders are forgotten by the first intake after the list was emptied.
    const QString trip = dir.file(QStringLiteral("trip"));
    dir.write(QStringLiteral("trip/a.jpg"), "jpeg");
    const QString single = dir.write(QStringLiteral("single.jpg"), "jpeg");
    delegate->processDraggedOrOpenedItems({trip});
    ASSERT_EQ(delegate->rootFoldersDictionary().size(), 1);

    // Added to a list that is not empty, so the recorded folder is kept.
    delegate->processDraggedOrOpenedItems({single}); // the list is not empty: the folder stays
    EXPECT_EQ(delegate->rootFoldersDictionary().size(), 1);
    delegate->setPathsToProcess({});
    delegate->processDraggedOrOpenedItems({single});
    EXPECT_TRUE(delegate->rootFoldersDictionary().isEmpty());
    EXPECT_EQ(delegate->pathsToProcess(), QStringList {single});
}

TEST_F(FileIntake, RemovingAnEntryChecksTheIndex)
{
    delegate->setPathsToProcess({"/a.jpg", "/b.jpg"});
    // -1 and 2, which equals the list size, are both rejected, leaving the list as it was.
    for (qint64 index : {qint64(-1), qint64(2)})
        EXPECT_FALSE(delegate->removeImageAt(index));
    EXPECT_TRUE(delegate->removeImageAt(0));
    EXPECT_EQ(delegate->pathsToProcess(), QStringList {"/b.jpg"});
}

// The open panel's choice goes through the same intake; a cancelled panel adds nothing.
TEST_F(FileIntake, TheOpenPanelFeedsTheIntake)
{
    // The open panel's choice goes through the same intake; a cancelled panel adds nothing.
    const QString a = dir.write(QStringLiteral("a.jpg"), "jpeg");
    // Starts empty, so the first panel acts as cancelled.
    std::optional<QStringList> answer;
    QStringList offeredTypes;
    delegate->setOpenPanelRunner([&](const QStringList &types) {
        offeredTypes = types;
        return answer;
    });
    delegate->showOpenPanel();
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());
    EXPECT_TRUE(alerts.requests.isEmpty());
    // The panel is offered exactly the delegate's supported file types.
    EXPECT_EQ(offeredTypes, delegate->supportedFileTypes());
    answer = QStringList {a};
    // The editor's add action reaches the same open panel, now answered with the photo.
    delegate->mainEditorVC()->addToGallery();
    EXPECT_EQ(delegate->pathsToProcess(), QStringList {a});
}
