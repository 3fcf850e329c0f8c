#include "WatermarkCellFixture.h"

#include "controls/KVBorderedColorWell.h"
#include "controls/KVButtonCell.h"
#include "controls/KVComboBox.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"
#include "engine/WatermarkText.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWmScriptAndDateTableCellView.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

namespace {

const QString changed = rawValue(KVNotification::watermarkSettingsDidChange) + QLatin1Char(':');

/// A script-or-date cell showing a fresh watermark of `type` in DejaVu Sans, set up by `prepare`.
struct ScriptOrDateCell : ShownWatermarkCell<KVWmScriptAndDateTableCellView>
{
    ScriptOrDateCell(
        FakeHost &host, KVWatermarkType type, const std::function<void(KVWatermark &)> &prepare = {})
        : ShownWatermarkCell(host, type, [&prepare](KVWatermark &m) {
            m.setFontName(QStringLiteral("DejaVuSans"));
            if (prepare)
                prepare(m);
        })
    { }
};

} // namespace

// The controls of the watermark's kind, and its values, also those no control could have written
// (a preset's date style 0 or 99 shows as short and stays stored as it was).
TEST(ScriptAndDatePanel, ShowsTheControlsOfItsKindWithValuesClamped)
{
    struct Case
    {
        const char *name;
        KVWatermarkType type;
        qint64 dateStyle;
        double fontSize, opacity;
        int typeItem, dateItem;
        QString sizeShown;
        int opacityShown;
    };
    const QList<Case> cases = {
        {"script", KVWatermarkType::script, 1, 36.8, 0.456, 3, 0, "36", 45},
        {"date stamp, long style", KVWatermarkType::datestamp, 3, 48, 0.8, 2, 2, "48", 80},
        {"date stamp, style none", KVWatermarkType::datestamp, 0, 0, 1.3, 2, 0, "1", 100},
        {"date stamp, unknown style", KVWatermarkType::datestamp, 99, 1e9, -2, 2, 0, "9999", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ScriptOrDateCell shown(host, c.type, [&](KVWatermark &m) {
            m.setText(QStringLiteral("© Harbour Studio"));
            m.setDateStyle(c.dateStyle);
            m.setFontSize(c.fontSize);
            m.setOpacity(c.opacity);
        });
        const bool script = c.type == KVWatermarkType::script;
        EXPECT_EQ(shown.cell.popUpBtnWatermarkType()->currentIndex(), c.typeItem);
        EXPECT_EQ(shown.cell.textFieldScriptText()->isVisible(), script);
        EXPECT_EQ(shown.cell.popUpBtnDateStyle()->isVisible(), !script);
        if (script)
            EXPECT_EQ(shown.cell.textFieldScriptText()->text(), QStringLiteral("© Harbour Studio"));
        else
            EXPECT_EQ(shown.cell.popUpBtnDateStyle()->currentIndex(), c.dateItem);
        EXPECT_EQ(shown.mark->dateStyle(), c.dateStyle);
        EXPECT_EQ(shown.cell.comboBoxFontSize()->lineEdit()->text(), c.sizeShown);
        EXPECT_EQ(shown.cell.sliderOpacity()->value(), c.opacityShown);
        EXPECT_EQ(shown.cell.textFieldOpacity()->text(), QString::number(c.opacityShown));
    }
}

// Each control of the kind as the user works it: what the watermark becomes and announces, and
// whether proportional sizing (on before) survives. A date style is a change of look; the script's
// text, the colour and the opacity are not. The watermark announces the end of its proportional
// sizing itself, also when the look stays (the style already shown chosen again), so the preview
// never keeps a size the batch will not give the mark.
TEST(ScriptAndDatePanel, EachControlWritesTheWatermark)
{
    struct Case
    {
        const char *name;
        KVWatermarkType type;
        std::function<void(KVWmScriptAndDateTableCellView &)> act;
        std::function<bool(const KVWatermark &)> check;
        QStringList posts;
        bool staysProportional;
    };
    const QString proportionalOff = changed + "proportionalToImageStateChanged";
    const QList<Case> cases = {
        {"date style chosen", KVWatermarkType::datestamp,
            [](auto &cell) { choose(cell.popUpBtnDateStyle(), 3); },
            [](const KVWatermark &m) { return m.dateStyle() == 4; },
            {proportionalOff, changed + "dateStyleChanged"}, false},
        {"date style already shown chosen again", KVWatermarkType::datestamp,
            [](auto &cell) { choose(cell.popUpBtnDateStyle(), 0); },
            [](const KVWatermark &m) { return m.dateStyle() == 1; }, {proportionalOff}, false},
        {"script text typed and Return", KVWatermarkType::script,
            [](auto &cell) {
                cell.textFieldScriptText()->setFocus();
                cell.textFieldScriptText()->selectAll();
                QTest::keyClicks(cell.textFieldScriptText(), "PROOF");
                QTest::keyClick(cell.textFieldScriptText(), Qt::Key_Return);
            },
            [](const KVWatermark &m) { return m.text() == "PROOF"; }, {changed + "textChanged"}, true},
        {"script text committed on leaving the field, not per keystroke", KVWatermarkType::script,
            [](auto &cell) {
                cell.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&cell));
                cell.textFieldScriptText()->setFocus();
                cell.textFieldScriptText()->end(false);
                QTest::keyClicks(cell.textFieldScriptText(), "!");
                EXPECT_EQ(cell.associatedWatermark()->text(), "draft");
                cell.textFieldOpacity()->setFocus();
            },
            [](const KVWatermark &m) { return m.text() == "draft!"; }, {changed + "textChanged"}, true},
        {"script text beyond 1000 characters refused", KVWatermarkType::script,
            [](auto &cell) {
                cell.textFieldScriptText()->setFocus();
                cell.textFieldScriptText()->selectAll();
                QTest::keyClicks(cell.textFieldScriptText(), QString(1001, QLatin1Char('x')));
                QTest::keyClick(cell.textFieldScriptText(), Qt::Key_Return);
            },
            [](const KVWatermark &m) { return m.text() == QString(1000, QLatin1Char('x')); },
            {changed + "textChanged"}, true},
        // The field holds what the watermark holds: a paste that the watermark would cut (here a
        // letter whose accent would not fit) is refused whole.
        {"script text pasted past the limit refused whole", KVWatermarkType::script,
            [](auto &cell) {
                QApplication::clipboard()->setText(
                    QString(999, QLatin1Char('x')) + QStringLiteral("e\u0301"));
                cell.textFieldScriptText()->setFocus();
                cell.textFieldScriptText()->selectAll();
                QTest::keyClick(cell.textFieldScriptText(), Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(cell.textFieldScriptText(), Qt::Key_Return);
            },
            [](const KVWatermark &m) { return m.text() == "draft"; }, {}, true},
        {"underline", KVWatermarkType::datestamp,
            [](auto &cell) { QTest::mouseClick(cell.btnUnderline(), Qt::LeftButton); },
            [](const KVWatermark &m) { return m.isUnderline(); },
            {proportionalOff, changed + "underlineStyleChanged"}, false},
        {"colour", KVWatermarkType::script,
            [](auto &cell) {
                cell.colorWell()->setColor(QColor(0, 0, 255));
                cell.fontColorDidChange();
            },
            [](const KVWatermark &m) { return m.fontColor().toQColor() == QColor(0, 0, 255); },
            {changed + "fontColorChanged"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ScriptOrDateCell shown(host, c.type, [](KVWatermark &m) {
            m.setText(QStringLiteral("draft"));
            m.setAdjustsSizeProportionallyToImage(true);
        });
        shown.cell.updateView();
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange)});
        c.act(shown.cell);
        EXPECT_TRUE(c.check(*shown.mark));
        EXPECT_EQ(log.entries, c.posts);
        EXPECT_EQ(shown.mark->adjustsSizeProportionallyToImage(), c.staysProportional);
        EXPECT_EQ(shown.cell.btnSaveWatermarkProportions()->isChecked(), c.staysProportional);
    }
}

// The four styles as the date stamp writes them, with the first day of 1970 (the last of 1969 west
// of Greenwich), the medium one in capitals.
TEST(ScriptAndDatePanel, TheDateStyleListShowsEachStyleAsTheStampWritesIt)
{
    FakeHost host;
    KVWmScriptAndDateTableCellView cell(host);
    cell.fillDateStyleMenu(QStringLiteral("en_US"));
    QStringList titles;
    for (int i = 0; i < cell.popUpBtnDateStyle()->count(); ++i)
        titles << cell.popUpBtnDateStyle()->itemText(i);
    const QStringList newYear = {"1/1/70", "JAN 1, 1970", "January 1, 1970", "Thursday, January 1, 1970"};
    const QStringList newYearsEve = {
        "12/31/69", "DEC 31, 1969", "December 31, 1969", "Wednesday, December 31, 1969"};
    EXPECT_TRUE(titles == newYear || titles == newYearsEve) << titles.join(" | ").toStdString();
}

// A date stamp switched to proportional sizing keeps the box of the date it prints for the selected
// photo; a blank script text cannot be measured and the toggle springs back.
TEST(ScriptAndDatePanel, TheProportionalToggleMeasuresWhatThePreviewPrints)
{
    testsupport::TempDir dir;
    const QString photo =
        fixtures::write(fixtures::uniform(1600, 1200, {90, 90, 90}), dir.file(QStringLiteral("photo.jpg")));
    fixtures::writeExif(photo, {{"Exif.Photo.DateTimeDigitized", "2019:11:23 10:00:00"}});
    FakeHost host;
    host.photoSize = QSizeF(1600, 1200);
    host.photoPath = photo;
    ScriptOrDateCell stamp(host, KVWatermarkType::datestamp, [](KVWatermark &m) {
        m.setDateStyle(4);
        m.setFontSize(61);
    });
    const QString printed = watermarkText::dateStampText(photo, 4);
    ASSERT_TRUE(printed.contains(QStringLiteral("2019")));
    const auto before = watermarkText::markLayout(*stamp.mark, printed, QSize(1600, 1200));
    ASSERT_TRUE(before);

    QTest::mouseClick(stamp.cell.btnSaveWatermarkProportions(), Qt::LeftButton);

    ASSERT_TRUE(stamp.mark->adjustsSizeProportionallyToImage());
    const auto after = watermarkText::markLayout(*stamp.mark, printed, QSize(1600, 1200));
    ASSERT_TRUE(after);
    EXPECT_EQ(watermarkText::markBitmapSize(*after), watermarkText::markBitmapSize(*before));

    ScriptOrDateCell blank(host, KVWatermarkType::script, [](KVWatermark &m) { m.setText(QString()); });
    QTest::mouseClick(blank.cell.btnSaveWatermarkProportions(), Qt::LeftButton);
    EXPECT_FALSE(blank.mark->adjustsSizeProportionallyToImage());
    EXPECT_FALSE(blank.cell.btnSaveWatermarkProportions()->isChecked());
}

// Switching between script and date stamp keeps the row's kind of cell: the table rebuild inside
// the pop-up's own handler hands the same cell back, now showing the other kind's control.
TEST(ScriptAndDatePanel, SwitchingBetweenScriptAndDateStampShowsTheOtherControl)
{
    FakeHost host;
    host.addWatermark(KVWatermarkType::datestamp);
    host.marks.first()->setAdjustsSizeProportionallyToImage(true);
    KVTableView table;
    table.resize(332, 600);
    KVOptionsTableController controller(host, &table);
    table.reloadData();
    table.show();
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        rawValue(KVNotification::userDidChangeWatermarkType), nullptr,
        [&](const platform::Notification &) { controller.reloadOptionsAndRestoreSelection(); });

    auto *cell = dynamic_cast<KVWmScriptAndDateTableCellView *>(table.viewAtRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->popUpBtnDateStyle()->isVisible());
    choose(cell->popUpBtnWatermarkType(), int(rawValue(KVWatermarkType::script)));
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(host.marks.first()->type(), KVWatermarkType::script);
    EXPECT_FALSE(host.marks.first()->adjustsSizeProportionallyToImage());
    auto *now = dynamic_cast<KVWmScriptAndDateTableCellView *>(table.viewAtRow(0));
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->textFieldScriptText()->isVisible());
    EXPECT_FALSE(now->popUpBtnDateStyle()->isVisible());
    EXPECT_EQ(now->popUpBtnWatermarkType()->currentIndex(), 3);
}
