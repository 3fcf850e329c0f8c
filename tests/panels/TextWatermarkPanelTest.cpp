/*
 * Drives the text-watermark cell through its own controls and through changes made directly on its
 * KVWatermark, then checks what the watermark and the controls hold and which notifications are
 * posted. Most tests build a TextCell, which adds a text watermark to a FakeHost and hands it to a
 * shown cell. A PostLog records the posts of the names it is given, as entries of the form name,
 * colon, detail, together with each post's object. The font list model is shared and persists
 * between tests, so the font-dependent tests call buildFontList first. The last test resets the
 * model to its placeholder and builds it again.
 */
#include "WatermarkCellFixture.h"

#include "controls/KVBorderedColorWell.h"
#include "controls/KVButtonCell.h"
#include "controls/KVComboBox.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"
#include "engine/WatermarkText.h"
#include "model/KVFontList.h"
#include "panels/KVFontListModel.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCells.h"
#include "panels/KVWatermarkTableRowView.h"
#include "panels/KVWatermarkTextTableCellView.h"
#include "panels/KVWatermarkTypePopover.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

namespace {

// The prefix of every watermarkSettingsDidChange entry; the detail after the colon names the
// change, for example "typeChanged".
const QString changed = rawValue(KVNotification::watermarkSettingsDidChange) + QLatin1Char(':');

/// The shared font list filled from the installed faces, as the application fills it once built.
void buildFontList()
{
    // Built only the first time in a process; every later call finds the shared model already
    // built.
    if (!KVFontListModel::shared().isBuilt())
        KVFontListModel::shared().setItems(KVFontList::build(platform::FontRegistry::shared()));
}

/// A text cell showing a fresh text watermark of `host`, in a shown window.
struct TextCell : ShownWatermarkCell<KVWatermarkTextTableCellView>
{
    explicit TextCell(FakeHost &host)
        : ShownWatermarkCell(host, KVWatermarkType::text)
    { }
};

} // namespace

// Each control as the user works it: what the watermark becomes, and whether its proportional
// sizing (on before the action) survives. Look changes switch it off; colour and opacity do not.
TEST(TextWatermarkPanel, EachControlWritesTheWatermarkAndLookChangesEndProportionalSizing)
{
    buildFontList();
    // act works one control, check judges the resulting watermark, staysProportional is the
    // expected state of both the watermark's flag and the toggle, and announces says whether any
    // watermarkSettingsDidChange is posted.
    struct Case
    {
        const char *name;
        std::function<void(KVWatermarkTextTableCellView &)> act;
        std::function<bool(const KVWatermark &)> check;
        bool staysProportional;
        // Only the emptied-opacity case sets this to false: the field is refilled with the
        // slider's 80 and the opacity stays 0.8, so nothing is announced.
        bool announces = true;
    };
    const QList<Case> cases = {
        {"font chosen from the list",
            [](auto &cell) {
                // Picks the item whose UserRole data equals the face name, then activates it the
                // way a click would.
                choose(cell.popUpBtnFontName(),
                    cell.popUpBtnFontName()->findData(QStringLiteral("DejaVuSans-Bold"), Qt::UserRole));
            },
            [](const KVWatermark &m) { return m.fontName() == "DejaVuSans-Bold"; }, false},
        {"size typed", [](auto &cell) { typeInto(cell.comboBoxFontSize()->lineEdit(), "72"); },
            [](const KVWatermark &m) { return m.fontSize() == 72; }, false},
        {"size chosen from the list", [](auto &cell) { choose(cell.comboBoxFontSize(), 12); },
            [](const KVWatermark &m) { return m.fontSize() == 96; }, false},
        {"underline clicked", [](auto &cell) { QTest::mouseClick(cell.btnUnderline(), Qt::LeftButton); },
            [](const KVWatermark &m) { return m.isUnderline(); }, false},
        {"opacity typed",
            [](auto &cell) {
                typeInto(cell.textFieldOpacity(), "35");
                // Typing in the field also moves the slider, and the watermark gets 35 / 100 =
                // 0.35.
                EXPECT_EQ(cell.sliderOpacity()->value(), 35);
            },
            [](const KVWatermark &m) { return m.opacity() == 0.35; }, true},
        {"opacity field emptied takes the slider's value",
            [](auto &cell) {
                typeInto(cell.textFieldOpacity(), "");
                // An empty field is not written to the watermark; it shows the slider's value
                // again.
                EXPECT_EQ(cell.textFieldOpacity()->text(), "80");
            },
            [](const KVWatermark &m) { return m.opacity() == 0.8; }, true, false},
        {"opacity slid",
            [](auto &cell) {
                cell.sliderOpacity()->setFocus();
                // One Left key press moves the slider down one step, from 80 to 79, and the field
                // and the watermark (0.79) follow.
                QTest::keyClick(cell.sliderOpacity(), Qt::Key_Left);
                EXPECT_EQ(cell.textFieldOpacity()->text(), "79");
            },
            [](const KVWatermark &m) { return m.opacity() == 0.79; }, true},
        {"colour from the colour panel",
            [](auto &cell) {
                cell.colorWell()->setColor(QColor(255, 0, 0));
                // Setting the well's colour does not reach the watermark by itself; the cell's
                // handler is called by hand afterwards.
                cell.fontColorDidChange();
            },
            [](const KVWatermark &m) {
                // Channels are compared as fractions: 255, 0, 0 becomes 1, 0, 0 with alpha 1.
                return m.fontColor() == platform::SRGBColor {1, 0, 0, 1};
            },
            true},
    };
    for (const Case &c : cases) {
        FakeHost host;
        TextCell text(host);
        // Proportional sizing is switched on and the view refreshed, so every case starts with the
        // toggle checked, as the ASSERT confirms.
        text.mark->setAdjustsSizeProportionallyToImage(true);
        text.cell.updateView();
        ASSERT_TRUE(text.cell.btnSaveWatermarkProportions()->isChecked()) << c.name;
        // The log is created after setup, so it records only what the action posts.
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange)});

        c.act(text.cell);

        EXPECT_TRUE(c.check(*text.mark)) << c.name;
        EXPECT_EQ(text.mark->adjustsSizeProportionallyToImage(), c.staysProportional) << c.name;
        EXPECT_EQ(text.cell.btnSaveWatermarkProportions()->isChecked(), c.staysProportional) << c.name;
        EXPECT_EQ(!log.entries.isEmpty(), c.announces) << c.name << ": the watermark announces a change";
    }
}

// The watermark as the controls show it, also with numbers no control could have written.
TEST(TextWatermarkPanel, ShowsTheWatermarkWithOutOfRangeValuesClamped)
{
    // Each case sets values directly on the watermark and checks the text the controls show,
    // including values outside what the controls allow.
    buildFontList();
    struct Case
    {
        const char *name;
        double opacity;
        double fontSize;
        QString fontName;
        QString percent;
        QString size;
        QString fontTitle;
    };
    // Opacity is shown as a whole percent, truncated and clamped: 0.456 shows 45, 1.3 and 7 show
    // 100, and -2 shows 0. Size is truncated and clamped: 30.7 shows 30, 0 shows 1, and 12000
    // shows 9999.
    const QList<Case> cases = {
        {"ordinary", 0.456, 30.7, "DejaVuSans-Bold", "45", "30", "DejaVu Sans Bold"},
        {"a regular face named Book shows itself", 1.3, 0, "DejaVuSans", "100", "1", "DejaVu Sans Book"},
        {"the default font shows the face it is drawn with", 7, 12000, "ArialMT", "100", "9999",
            "Liberation Sans"},
        {"negative opacity", -2, 48, "LiberationSerif-Italic", "0", "48", "Liberation Serif Italic"},
    };
    for (const Case &c : cases) {
        FakeHost host;
        TextCell text(host);
        text.mark->setOpacity(c.opacity);
        text.mark->setFontSize(c.fontSize);
        text.mark->setFontName(c.fontName);
        text.cell.updateView();
        EXPECT_EQ(text.cell.textFieldOpacity()->text(), c.percent) << c.name;
        EXPECT_EQ(QString::number(text.cell.sliderOpacity()->value()), c.percent) << c.name;
        EXPECT_EQ(text.cell.comboBoxFontSize()->lineEdit()->text(), c.size) << c.name;
        EXPECT_EQ(text.cell.popUpBtnFontName()->currentText(), c.fontTitle) << c.name;
        // The clamping happens only in the display; the watermark keeps the out-of-range value
        // that was set.
        EXPECT_EQ(text.mark->opacity(), c.opacity) << c.name << ": showing never writes";
    }
}

// Changes made elsewhere (the canvas, the menus, the font panel) appear in the controls.
TEST(TextWatermarkPanel, FollowsChangesMadeElsewhere)
{
    buildFontList();
    FakeHost host;
    TextCell text(host);
    // No updateView call here: the cell follows the watermark's own change posts, and 61.8 is
    // shown truncated as 61.
    text.mark->setFontSize(61.8);
    EXPECT_EQ(text.cell.comboBoxFontSize()->lineEdit()->text(), "61");
    text.mark->setIsUnderline(true);
    EXPECT_EQ(text.cell.underlineTag(), 1);
    text.mark->setFontName(QStringLiteral("DejaVuSerif"));
    EXPECT_EQ(text.cell.popUpBtnFontName()->currentData(Qt::UserRole).toString(), "DejaVuSerif");
    text.mark->setFontColor({0, 0, 1, 1});
    EXPECT_EQ(text.cell.colorWell()->color(), QColor(0, 0, 255));

    // Typing a size and emptying the box: the watermark's size comes back, 0 never reaches it.
    typeInto(text.cell.comboBoxFontSize()->lineEdit(), "");
    EXPECT_EQ(text.cell.comboBoxFontSize()->lineEdit()->text(), "61");
    EXPECT_EQ(text.mark->fontSize(), 61.8);

    // A cell handed another watermark stops following the first.
    auto other = std::make_shared<KVWatermark>();
    // After the new watermark is handed over, the old one's change to 20 is ignored, and the box
    // shows the new watermark's size, 48.
    text.cell.setAssociatedWatermark(other);
    text.mark->setFontSize(20);
    EXPECT_EQ(text.cell.comboBoxFontSize()->lineEdit()->text(), "48");
}

// Switching proportional sizing on keeps the mark exactly as large as it was on the photo.
TEST(TextWatermarkPanel, TheProportionalToggleKeepsTheMarksBoxOnThePhoto)
{
    // A landscape and a portrait photo, each with and without underline, since both can affect the
    // mark's box.
    for (const QSizeF photo : {QSizeF(1600, 1200), QSizeF(900, 1600)}) {
        for (bool underline : {false, true}) {
            FakeHost host;
            host.photoSize = photo;
            TextCell text(host);
            text.mark->setText(QStringLiteral("Harbour at dawn"));
            text.mark->setFontName(QStringLiteral("DejaVuSans"));
            text.mark->setFontSize(57);
            text.mark->setIsUnderline(underline);
            text.cell.updateView();
            // The mark's layout at its fixed size, measured before the toggle, for comparison
            // afterwards.
            const auto before = watermarkText::markLayout(*text.mark, text.mark->text(), photo.toSize());
            ASSERT_TRUE(before);

            PostLog log({rawValue(KVNotification::watermarkSettingsDidChange)});
            QTest::mouseClick(text.cell.btnSaveWatermarkProportions(), Qt::LeftButton);

            ASSERT_TRUE(text.mark->adjustsSizeProportionallyToImage());
            // Expected for both photo shapes, the portrait one included.
            EXPECT_TRUE(text.mark->isProportionalToWidth());
            EXPECT_TRUE(text.cell.btnSaveWatermarkProportions()->isChecked());
            // The toggle posts exactly one watermarkSettingsDidChange entry.
            EXPECT_EQ(log.entries, QStringList {changed + "proportionalToImageStateChanged"});
            const auto after = watermarkText::markLayout(*text.mark, text.mark->text(), photo.toSize());
            ASSERT_TRUE(after);
            // The proportion is set so that the rendered bitmap is the same size as before the
            // toggle.
            EXPECT_EQ(watermarkText::markBitmapSize(*after), watermarkText::markBitmapSize(*before))
                << photo.width() << "x" << photo.height() << " underline " << underline;

            // A second click switches proportional sizing off again.
            QTest::mouseClick(text.cell.btnSaveWatermarkProportions(), Qt::LeftButton);
            EXPECT_FALSE(text.mark->adjustsSizeProportionallyToImage());
        }
    }
}

// Without a photo to measure against, or with nothing to measure, the toggle springs back and the
// watermark stays as it was: the toggle never claims a sizing the batch will not apply.
TEST(TextWatermarkPanel, TheProportionalToggleRefusesWhatItCannotMeasure)
{
    // Each case lacks something the toggle needs in order to measure: a photo, a non-empty photo,
    // or text.
    struct Case
    {
        const char *name;
        std::optional<QSizeF> photo;
        QString text;
    };
    const QList<Case> cases = {
        {"no photo", std::nullopt, "Harbour"},
        {"empty photo", QSizeF(0, 0), "Harbour"},
        {"empty text", QSizeF(800, 600), ""},
    };
    for (const Case &c : cases) {
        FakeHost host;
        // std::nullopt stands for a host with no photo at all.
        host.photoSize = c.photo;
        TextCell text(host);
        text.mark->setText(c.text);
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
            rawValue(KVNotification::selectedSettingsDidChange)});
        QTest::mouseClick(text.cell.btnSaveWatermarkProportions(), Qt::LeftButton);
        EXPECT_FALSE(text.mark->adjustsSizeProportionallyToImage()) << c.name;
        // The proportion keeps the value it had before the click.
        EXPECT_EQ(text.mark->sizeProportion(), 0.5) << c.name;
        EXPECT_FALSE(text.cell.btnSaveWatermarkProportions()->isChecked()) << c.name;
        // Only selectedSettingsDidChange, with an empty detail, is posted; no watermark change is
        // announced.
        EXPECT_EQ(log.entries, QStringList {rawValue(KVNotification::selectedSettingsDidChange) + ":"})
            << c.name;
    }
}

// Type changes and deletion: announced in order with the cell as object; the type already shown
// posts nothing. The editor's answer, a table rebuild, runs inside the cell's own handler.
TEST(TextWatermarkPanel, TypeChangeAndDeleteAreAnnouncedAndSurviveTheTableRebuild)
{
    // Two text watermarks, so row 1 is a second row without the title bar, and row 0 remains after
    // the later changes.
    FakeHost host;
    host.addWatermark(KVWatermarkType::text);
    host.addWatermark(KVWatermarkType::text);
    KVTableView table;
    table.resize(332, 600);
    KVOptionsTableController controller(host, &table);
    table.reloadData();
    table.show();
    auto *cell = dynamic_cast<KVWatermarkTextTableCellView *>(table.viewAtRow(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->lblTitle()->isVisible()) << "only the first row carries the title bar";
    EXPECT_TRUE(dynamic_cast<KVWatermarkTextTableCellView *>(table.viewAtRow(0))->lblTitle()->isVisible());

    int rebuilds = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The observer reloads the whole table from inside the post, that is, while the cell's own
    // handler is still running.
    const auto rebuild = [&](const platform::Notification &) {
        ++rebuilds;
        controller.reloadOptionsAndRestoreSelection();
    };
    const auto typeToken =
        center.addObserver(rawValue(KVNotification::userDidChangeWatermarkType), nullptr, rebuild);
    PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
        rawValue(KVNotification::userDidChangeWatermarkType), rawValue(KVNotification::bulkSettingsDidChange),
        rawValue(KVNotification::userDidDeleteWatermark)});

    // Index 0 is text, the type the cell already shows.
    choose(cell->popUpBtnWatermarkType(), 0);
    EXPECT_TRUE(log.entries.isEmpty()) << "the type already shown";

    // Menu items are ordered by raw value, so the enum's integer is the item index.
    choose(cell->popUpBtnWatermarkType(), int(KVWatermarkType::script));
    EXPECT_EQ(host.marks.at(1)->type(), KVWatermarkType::script);
    // The order is the watermark's own type change, then the type-change announcement, then the
    // bulk change.
    EXPECT_EQ(log.entries,
        (QStringList {changed + "typeChanged", "userDidChangeWatermarkType:", "bulkSettingsDidChange:"}));
    // The second entry, userDidChangeWatermarkType, carries the cell as its object, compared as a
    // QWidget pointer.
    EXPECT_EQ(log.objects.at(1), static_cast<const void *>(static_cast<QWidget *>(cell)));
    EXPECT_EQ(rebuilds, 1);
    // Removing the observer keeps the delete step below from triggering another reload.
    center.removeObserver(typeToken);

    log.entries.clear();
    log.objects.clear();
    // The first row's cell is fetched after the reload instead of being taken from before it.
    auto *first = dynamic_cast<KVWatermarkTextTableCellView *>(table.viewAtRow(0));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->btnDeleteWatermark(), Qt::LeftButton);
    EXPECT_EQ(log.entries, (QStringList {"userDidDeleteWatermark:", "bulkSettingsDidChange:"}));
    EXPECT_EQ(log.objects.first(), static_cast<const void *>(static_cast<QWidget *>(first)));
}

// The add button's popover lists the kinds; a click appends that kind and closes it. The colour
// panel reaches the selected row's cell without making one.
TEST(TextWatermarkPanel, TheAddPopoverAppendsAndTheColourPanelReachesTheRowsCell)
{
    FakeHost host;
    host.addWatermark(KVWatermarkType::text);
    QWidget window;
    window.resize(332, 600);
    KVTableView table(&window);
    table.setGeometry(window.rect());
    KVOptionsTableController controller(host, &table);
    table.reloadData();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *cell = dynamic_cast<KVWatermarkTextTableCellView *>(table.viewAtRow(0));
    ASSERT_NE(cell, nullptr);

    QTest::mouseClick(cell->btnAddWatermark(), Qt::LeftButton);
    ASSERT_TRUE(cell->popover()->isShown());
    // The list is as tall as its four rows and the popover fits inside the window.
    const KVWatermarksTableViewController *list = cell->popover()->list();
    // The list is exactly as tall as its size hint, and with four rows that hint stays within 20
    // pixels of their summed height.
    EXPECT_EQ(list->height(), list->sizeHint().height());
    EXPECT_LT(list->height(), 4 * list->rowView(0)->height() + 20);
    EXPECT_TRUE(window.rect().contains(list->parentWidget()->geometry()));
    // Rows are indexed by the type's raw value, so this row adds a date stamp.
    QTest::mouseClick(cell->popover()->list()->rowView(int(KVWatermarkType::datestamp)), Qt::LeftButton);
    ASSERT_EQ(host.marks.size(), 2);
    EXPECT_EQ(host.marks.last()->type(), KVWatermarkType::datestamp);
    EXPECT_FALSE(cell->popover()->isShown());

    // Returns true when row 0 has a cell and writes the colour to that row's watermark.
    EXPECT_TRUE(setWatermarkCellColor(table, 0, QColor(0, 128, 0)));
    EXPECT_EQ(host.marks.first()->fontColor(), platform::SRGBColor::fromQColor(QColor(0, 128, 0)));
    // Row 5 does not exist, so the call returns false.
    EXPECT_FALSE(setWatermarkCellColor(table, 5, QColor(0, 128, 0))) << "no row, no cell";
}

// Until the font list is built the pop-up shows the placeholder; once it arrives the watermark's
// font is selected in it.
TEST(TextWatermarkPanel, TheFontPopUpWaitsForTheFontListAndThenShowsTheWatermarksFont)
{
    // Puts the shared model back to its placeholder; every other test in this file calls
    // buildFontList again before it needs fonts.
    KVFontListModel::shared().resetToPlaceholder();
    FakeHost host;
    TextCell text(host);
    // With property posts off, the cell takes the font name only from the explicit updateView
    // call.
    text.mark->setPostsPropertyChangedNotifications(false);
    text.mark->setFontName(QStringLiteral("DejaVuSerif-Bold"));
    text.cell.updateView();
    // The placeholder list has exactly one item.
    EXPECT_EQ(text.cell.popUpBtnFontName()->count(), 1);
    EXPECT_EQ(text.cell.popUpBtnFontName()->currentText(), "Loading fonts…");

    buildFontList();
    // Posting the finished notification makes the cell refill the pop-up and select the
    // watermark's font.
    platform::NotificationCenter::defaultCenter().post(rawValue(KVNotification::fontListDidFinishBuilding));
    EXPECT_GT(text.cell.popUpBtnFontName()->count(), 1);
    EXPECT_EQ(text.cell.popUpBtnFontName()->currentText(), "DejaVu Serif Bold");
}
