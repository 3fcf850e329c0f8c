/*
 * Tests the optimise and metadata panels on their own, each built on a FakeHost whose plain fields
 * stand in for the shared settings. The optimise tests move the slider with keys and a mouse
 * press. They check the stored level and the bulk- and selected-settings posts that PostCounter
 * records. The metadata tests open the pull-down from the keyboard, step to a choice, press
 * Return, and read back the working bits, the five check marks and the button title through
 * stateOf. Each table case builds a fresh host and cell inside SCOPED_TRACE, so no state carries
 * from one case to the next.
 */
#include "OptionsFixture.h"

#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "model/KVNotification.h"
#include "panels/KVExifOptionsTableCellView.h"
#include "panels/KVOptimizeOptionsTableCellView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;
using Level = KVOptimizeSettings::KVOptimizationLevel;

TEST(OptimizePanel, ShowsTheStoredLevelAndStoresUserMovesOnlyWhenTheLevelChanges)
{
    FakeHost host;
    KVOptimizeOptionsTableCellView cell(host);
    EXPECT_EQ(cell.sliderOptimizeLevel()->value(), 3) << "the default level";
    EXPECT_EQ(cell.lblTitle()->text(), "Optimize");

    // The counter starts after the cell is built, so only posts from the steps below are counted.
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    // Levels map one to one onto slider positions: Level::first shows as 1, and Level::fifth shows
    // as 5 further down.
    host.optimize.optimizeLevel = Level::first;
    // updateSettings pulls the stored level into the slider; the zero count below shows this path
    // does not go through the edit notification.
    cell.updateSettings();
    EXPECT_EQ(cell.sliderOptimizeLevel()->value(), 1);
    EXPECT_EQ(bulk.count(), 0) << "showing a stored value is not an edit";

    // Right moves the slider from 1 to 2. The cell writes that back as Level::second and posts
    // once, with its own notification object as the sender.
    QTest::keyClick(cell.sliderOptimizeLevel(), Qt::Key_Right);
    EXPECT_EQ(host.optimize.optimizeLevel, Level::second);
    EXPECT_EQ(bulk.objects, QList<const void *>({cell.notificationObject()}));
    // End jumps to position 5 (Level::fifth); the second End finds the slider already there, so
    // the count stays at one post per real change.
    QTest::keyClick(cell.sliderOptimizeLevel(), Qt::Key_End);
    EXPECT_EQ(host.optimize.optimizeLevel, Level::fifth);
    QTest::keyClick(cell.sliderOptimizeLevel(), Qt::Key_End);
    EXPECT_EQ(bulk.count(), 2) << "moving onto the shown position posts nothing";
    // A level edit only writes the settings; requestPreviewRebuild is not called on this path.
    EXPECT_EQ(host.previewRebuildRequests, 0);
}

TEST(OptimizePanel, PressingTheSliderAsksForItsRowFirst)
{
    FakeHost host;
    KVOptimizeOptionsTableCellView cell(host);
    // 332 by 117 is the size the optimise panel gets inside the table, so the press lands on a
    // slider laid out as it is there.
    cell.resize(332, 117);
    PostCounter selection(rawValue(KVNotification::selectedSettingsDidChange));
    // A press alone, with no change of value, posts selectedSettingsDidChange so the table can
    // select this cell's row before any edit.
    QTest::mousePress(cell.sliderOptimizeLevel(), Qt::LeftButton);
    EXPECT_EQ(selection.objects, QList<const void *>({cell.notificationObject()}));
}

namespace {

// Snapshot of what the metadata panel shows, compared field by field against each case.
struct MetadataState
{
    qint64 bits;
    QList<bool> checks; // GPS, camera, copyright, all, none
    QString title;
};

// Reads the working bits, the check state of each metadataItems entry in menu order, and the
// pull-down's title.
MetadataState stateOf(const KVExifOptionsTableCellView &cell)
{
    MetadataState state {cell.workingOptions(), {}, cell.popUpBtnMetadata()->title()};
    for (QAction *item : cell.metadataItems())
        state.checks.append(item->isChecked());
    return state;
}

/// Opens the pull-down from the keyboard, as the user does; the menu is left open.
QMenu *openMenu(KVExifOptionsTableCellView &cell)
{
    // The cell has to be shown and the button focused before Space can open the menu.
    cell.show();
    cell.popUpBtnMetadata()->setFocus();
    QTest::keyClick(cell.popUpBtnMetadata(), Qt::Key_Space);
    return cell.metadataMenu();
}

/// Picks the choice (0 GPS … 4 none) with the arrow keys and Return; the separator is stepped over.
void pick(KVExifOptionsTableCellView &cell, int choice)
{
    QMenu *menu = openMenu(cell);
    ASSERT_TRUE(menu->isVisible());
    // The menu opens with no active item, so choice 0 takes one Down; choice 3 takes four Downs
    // because the separator is not an active stop.
    for (int i = 0; i <= choice; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    // An ASSERT here only returns from pick; the calling case carries on, and its later checks
    // fail as well.
    ASSERT_EQ(menu->activeAction(), cell.metadataItems().at(choice));
    QTest::keyClick(menu, Qt::Key_Return);
    // Return triggers the active action, and the menu closes.
    ASSERT_FALSE(menu->isVisible());
}

} // namespace

TEST(MetadataPanel, PicksToggleTheKindsAndTheShortcutsAsTheMenuShows)
{
    enum Item { gps, camera, copyright, all, none };
    struct Case
    {
        const char *name;
        qint64 startBits;
        Item pick;
        MetadataState expected;
        bool posts;
    };
    const Case cases[] = {
        {"all minus GPS", 7, gps, {6, {false, true, true, false, false}, "Camera data, Copyright"}, true},
        {"the last kind unticked", 4, copyright, {0, {false, false, false, false, true}, "None"}, true},
        {"all while ticked selects nothing", 7, all, {0, {false, false, false, false, true}, "None"}, true},
        {"none while ticked selects all", 0, none, {7, {true, true, true, true, false}, "All"}, true},
        {"the third kind completes all", 3, copyright, {7, {true, true, true, true, false}, "All"}, true},
        {"one kind added", 0, camera, {2, {false, true, false, false, false}, "Camera data"}, true},
        {"none while unticked selects none", 5, none, {0, {false, false, false, false, true}, "None"}, true},
        {"all while unticked selects all", 1, all, {7, {true, true, true, true, false}, "All"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        // Each case stores its start bits as raw options before the cell reads them in its
        // constructor.
        host.metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(c.startBits);
        KVExifOptionsTableCellView cell(host);
        // Created after the cell, so only the pick itself is counted.
        PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
        pick(cell, c.pick);
        const MetadataState state = stateOf(cell);
        EXPECT_EQ(state.bits, c.expected.bits);
        EXPECT_EQ(state.checks, c.expected.checks);
        EXPECT_EQ(state.title, c.expected.title);
        // A pick is written straight through, so the stored options equal the working bits.
        EXPECT_EQ(host.metadata.metadataOptions.rawValue, c.expected.bits);
        EXPECT_EQ(bulk.count(), c.posts ? 1 : 0);
    }
}

TEST(MetadataPanel, ShowsStoredKindsIncludingOddOnesAndOpeningTheMenuSelectsTheRow)
{
    struct Case
    {
        const char *name;
        qint64 stored;
        MetadataState expected;
    };
    // Bits outside the three kinds are not shown: 0x7f shows as 7 and 8 shows as 0, while the host
    // keeps the raw stored value.
    const Case cases[] = {
        {"default", 7, {7, {true, true, true, true, false}, "All"}},
        {"GPS and copyright", 5, {5, {true, false, true, false, false}, "GPS data, Copyright"}},
        {"nothing kept", 0, {0, {false, false, false, false, true}, "None"}},
        {"unknown bits from an old preset", 0x7f, {7, {true, true, true, true, false}, "All"}},
        {"only unknown bits", 8, {0, {false, false, false, false, true}, "None"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(c.stored);
        KVExifOptionsTableCellView cell(host);
        const MetadataState state = stateOf(cell);
        EXPECT_EQ(state.bits, c.expected.bits);
        EXPECT_EQ(state.checks, c.expected.checks);
        EXPECT_EQ(state.title, c.expected.title);
        EXPECT_EQ(host.metadata.metadataOptions.rawValue, c.stored) << "showing changes nothing";
    }

    // A fresh default host stores 7, as the last check confirms.
    FakeHost host;
    KVExifOptionsTableCellView cell(host);
    PostCounter selection(rawValue(KVNotification::selectedSettingsDidChange));
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    // Opening the menu alone posts selectedSettingsDidChange with the cell as sender; nothing is
    // picked yet.
    QMenu *menu = openMenu(cell);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(selection.objects, QList<const void *>({cell.notificationObject()}));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(bulk.count(), 0) << "closing the menu picks nothing";
    cell.metadataDidChange(cell.metadataMenu()->actions().at(3)); // the separator
    cell.metadataDidChange(nullptr);
    EXPECT_EQ(bulk.count(), 0) << "only the five choices act";
    EXPECT_EQ(host.metadata.metadataOptions.rawValue, 7);
}
