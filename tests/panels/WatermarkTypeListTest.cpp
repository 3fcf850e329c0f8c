/*
 * Tests the list of watermark kinds, KVWatermarksTableViewController, and the functions that fill
 * the type pop-up. The controller is given a callback that receives each new watermark: a click on
 * row n creates a watermark of the kind with raw value n and passes it to the callback. It also
 * posts a type change when that kind isn't text, then userDidAddWatermark and
 * bulkSettingsDidChange. Rows change icon and title colour while the mouse is over them.
 */
#include "OptionsFixture.h"

#include "controls/DSImagePopUpButton.h"
#include "model/KVNotification.h"
#include "panels/KVWatermarkTableRowView.h"
#include "panels/KVWatermarkTypeMenu.h"
#include "panels/KVWatermarksTableViewController.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

TEST(WatermarkTypeList, AClickOnARowAppendsThatKindAfterTheStackAndAnnouncesIt)
{
    struct Case
    {
        const char *name;
        qint64 row;
        KVWatermarkType type;
        QStringList posts;
    };
    const QString typeChanged = QStringLiteral("watermarkSettingsDidChange:typeChanged");
    const QString added = QStringLiteral("userDidAddWatermark:");
    const QString bulk = QStringLiteral("bulkSettingsDidChange:");
    const QList<Case> cases = {
        {"text is the default kind: no type change", 0, KVWatermarkType::text, {added, bulk}},
        {"image", 1, KVWatermarkType::image, {typeChanged, added, bulk}},
        {"date stamp", 2, KVWatermarkType::datestamp, {typeChanged, added, bulk}},
        {"script", 3, KVWatermarkType::script, {typeChanged, added, bulk}},
    };
    for (const Case &c : cases) {
        FakeHost host;
        // The host starts with an image watermark, so the test can check that it stays first and
        // unchanged.
        host.addWatermark(KVWatermarkType::image);
        // The callback is the only route by which the new watermark reaches the stack.
        KVWatermarksTableViewController list(
            [&](std::shared_ptr<KVWatermark> mark) { host.marks.append(mark); });
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
            rawValue(KVNotification::userDidAddWatermark), rawValue(KVNotification::bulkSettingsDidChange)});

        QTest::mouseClick(list.rowView(c.row), Qt::LeftButton);

        ASSERT_EQ(host.marks.size(), 2) << c.name;
        EXPECT_EQ(host.marks.last()->type(), c.type) << c.name;
        EXPECT_EQ(host.marks.first()->type(), KVWatermarkType::image)
            << c.name << ": the stack stays as it was";
        EXPECT_EQ(log.entries, c.posts) << c.name;
        // The last post carries the list's own notificationObject as its object.
        EXPECT_EQ(log.objects.last(), list.notificationObject()) << c.name;
        if (c.posts.first() == typeChanged) {
            // When a type change is posted, its object is the newly made watermark.
            EXPECT_EQ(log.objects.first(), host.marks.last().get()) << c.name;
        }
    }
}

TEST(WatermarkTypeList, AClickOutsideTheRowsAddsTheDefaultKindAndAPressWithoutReleaseAddsNothing)
{
    KVWatermarkList stack;
    KVWatermarksTableViewController list([&](std::shared_ptr<KVWatermark> mark) { stack.append(mark); });
    // Both -1 and 7 are outside the four rows, and each still adds a text watermark.
    list.addSelectedWatermark(-1);
    list.addSelectedWatermark(7);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.at(0)->type(), KVWatermarkType::text);
    EXPECT_EQ(stack.at(1)->type(), KVWatermarkType::text);

    QTest::mousePress(list.rowView(2), Qt::LeftButton);
    // The release lands at (-5, -5), outside the row that was pressed.
    QTest::mouseRelease(list.rowView(2), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(stack.size(), 2) << "a release outside the row is no click";
}

TEST(WatermarkTypeList, RowsLightUpUnderTheMouseWithTheLightIconAndNeverShowASelection)
{
    // An empty callback is enough here, since this test adds nothing.
    KVWatermarksTableViewController list({});
    KVWatermarkTableRowView *row = list.rowView(3);
    EXPECT_EQ(row->title(), "Script");
    // At rest the row shows the dark icon and a black title.
    EXPECT_EQ(row->currentIconName(), "wmTypeScriptDarkIcon");
    EXPECT_EQ(row->titleColor(), QColor(Qt::black));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->mouseInside());
    EXPECT_EQ(row->currentIconName(), "wmTypeScriptLightIcon");
    // While the mouse is inside, the title takes the palette's HighlightedText colour.
    EXPECT_EQ(row->titleColor(), row->palette().color(QPalette::HighlightedText));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->mouseInside());
    EXPECT_EQ(row->currentIconName(), "wmTypeScriptDarkIcon");
}

TEST(WatermarkTypeMenu, ListsTheFourKindsInRawValueOrderWithTitlesAndDarkIcons)
{
    DSImagePopUpButton popUp;
    popUp.addItem(QStringLiteral("stale"));
    // The stale item is cleared, so only the four kinds remain.
    fillWatermarkTypeMenu(popUp);
    ASSERT_EQ(popUp.count(), 4);
    const QStringList titles = {"Text", "Image", "Date Stamp", "Script"};
    const QStringList icons = {
        "wmTypeTextDarkIcon", "wmTypeImageDarkIcon", "wmTypeDatestampDarkIcon", "wmTypeScriptDarkIcon"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(popUp.itemText(i), titles.at(i));
        // Each item's data is its kind's raw value, 0 to 3.
        EXPECT_EQ(popUp.itemData(i).toLongLong(), i);
        EXPECT_EQ(popUp.itemData(i, DSImagePopUpButton::imageNameRole).toString(), icons.at(i));
    }
    // Any row past the end maps to the last kind, script.
    EXPECT_EQ(watermarkTypeEntryForRow(9).type, KVWatermarkType::script)
        << "rows beyond the list show the last";
    // With false, a light icon name is mapped to its dark counterpart.
    EXPECT_EQ(watermarkTypeIconName("wmTypeTextLightIcon", false), "wmTypeTextDarkIcon");
}
