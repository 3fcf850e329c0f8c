/*
 * Tests that the resize, format and rename cells write the host's settings as a user works their
 * controls, and count the bulk and selection notifications they post and the beeps for refused
 * typing. Each test builds a FakeHost and a cell on it, often inside a QWidget window so that
 * keyboard focus can land. It then drives the controls through choose, type and clear, which send
 * real key events rather than calling setters. Each PostCounter is created after set-up, so only
 * posts from the actions under test are counted. A BeepCounter lives only around the typing whose
 * beeps it counts.
 */
#include "OptionsFixture.h"

#include "controls/KVBeep.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"
#include "model/KVNotification.h"
#include "panels/KVFormatOptionsTableCellView.h"
#include "panels/KVRenameOptionsTableCellView.h"
#include "panels/KVResizeOptionsTableCellView.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;
using OutputType = KVFormatSettings::KVOutputType;

namespace {

/// Counts beeps while it lives.
struct BeepCounter
{
    // The handler captures this, so the counter is used where it is declared and never copied; the
    // destructor sets an empty handler before the object goes away.
    BeepCounter()
    {
        KVBeep::setHandlerForTesting([this] { ++count; });
    }
    ~BeepCounter() { KVBeep::setHandlerForTesting({}); }
    int count = 0;
};

/// Chooses a pop-up item as the user does with the keyboard: Space opens the list, the arrows move
/// to the item and Return chooses it, also when it was chosen already.
void choose(KVPopUpButton *popUp, int index)
{
    // The window is shown first because a hidden widget takes no focus and its list cannot open.
    popUp->window()->show();
    popUp->setFocus();
    QTest::keyClick(popUp, Qt::Key_Space);
    QAbstractItemView *list = popUp->view();
    // On failure, ASSERT returns only from this helper; the calling test goes on with its next
    // expectation.
    ASSERT_TRUE(list->isVisible());
    // Home moves to the first item, so the count of Down presses is the index whatever item was
    // current.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    // Return chooses even the item already current; tests use this to check that re-choosing posts
    // nothing.
    QTest::keyClick(list, Qt::Key_Return);
    // A closed list shows that Return was taken as a choice.
    ASSERT_FALSE(list->isVisible());
}

/// Types into a field that has the keyboard focus, as the user does.
void type(QWidget *window, QLineEdit *field, const QString &keys)
{
    // keyClicks sends one key event per character, so per-keystroke handlers run once each: "480"
    // makes three edits.
    window->show();
    field->setFocus();
    QTest::keyClicks(field, keys);
}

// Select-all then Backspace empties the field in one edit. The window is not shown here, so
// callers use this only on a window that is already shown.
void clear(QLineEdit *field)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}

} // namespace

// byWidth expects no post because a fresh host already has that type, so choosing it is a
// re-choice.
TEST(ResizePanel, TheTypeDecidesTheFieldsTheCheckBoxAndTheIcon)
{
    struct Case
    {
        KVResizeType type;
        bool single, height, percent, labels, checkBoxEnabled;
        const char *icon;
    };
    const Case cases[] = {
        {KVResizeType::byWidth, true, false, false, false, true, "resTypeWidthImage"},
        {KVResizeType::byHeight, true, false, false, false, true, "resTypeHeightImage"},
        {KVResizeType::percentage, false, false, true, false, false, "resTypePercentageImage"},
        {KVResizeType::freeSize, true, true, false, true, true, "resTypeFreeSizeImage"},
        {KVResizeType::byMaxSize, true, true, false, true, true, "resTypeMaxSizeImage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        FakeHost host;
        // The flag is on beforehand, so the box shows checked exactly where it is enabled, and the
        // percentage case shows the stored flag surviving while the box is disabled.
        host.resize.dontEnlargeSmallerImages = true;
        KVResizeOptionsTableCellView cell(host);
        PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
        choose(cell.popUpBtnResizeType(), int(rawValue(c.type)));
        EXPECT_EQ(host.resize.resizeType, c.type);
        EXPECT_EQ(!cell.textFieldWidthOrHeight()->isHidden(), c.single);
        EXPECT_EQ(!cell.textFieldHeight()->isHidden(), c.height);
        EXPECT_EQ(!cell.textFieldPercent()->isHidden(), c.percent);
        EXPECT_EQ(!cell.lblWidth()->isHidden(), c.labels);
        EXPECT_EQ(!cell.lblHeight()->isHidden(), c.labels);
        EXPECT_EQ(cell.checkBoxDontEnlargeSmallerImages()->isEnabled(), c.checkBoxEnabled);
        EXPECT_EQ(cell.checkBoxDontEnlargeSmallerImages()->isChecked(), c.checkBoxEnabled);
        // A disabled check box's label is dimmed to an alpha below 0.5.
        EXPECT_EQ(cell.lblDontEnlargeSmallerImages()->palette().color(QPalette::WindowText).alphaF() < 0.5,
            !c.checkBoxEnabled);
        EXPECT_EQ(cell.resizeTypeImageName(), c.icon);
        EXPECT_TRUE(host.resize.dontEnlargeSmallerImages) << "the stored flag is kept";
        EXPECT_EQ(bulk.count(), c.type == KVResizeType::byWidth ? 0 : 1)
            << "re-choosing the type posts nothing";
    }
}

TEST(ResizePanel, TypingStoresTheValueTheTypeNeedsAndLightsTheIcon)
{
    FakeHost host;
    QWidget window;
    KVResizeOptionsTableCellView cell(host, &window);
    choose(cell.popUpBtnResizeType(), int(rawValue(KVResizeType::byHeight)));
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    // Reset after the choose above, which may also ask for a rebuild, so that only the three
    // keystrokes are counted.
    host.previewRebuildRequests = 0;

    type(&window, cell.textFieldWidthOrHeight(), QStringLiteral("480"));
    EXPECT_EQ(host.resize.height, 480);
    EXPECT_EQ(host.resize.width, std::nullopt) << "by height, the one field is the height";
    EXPECT_EQ(bulk.count(), 3);
    EXPECT_EQ(host.previewRebuildRequests, 3) << "each edit asks; the editor runs one rebuild";
    EXPECT_EQ(cell.resizeTypeImageName(), "resTypeHeightActiveImage");

    // Choosing another type empties the field and the stored values, so free size starts with
    // neither width nor height.
    choose(cell.popUpBtnResizeType(), int(rawValue(KVResizeType::freeSize)));
    EXPECT_EQ(host.resize.height, std::nullopt) << "a new type clears every value";
    EXPECT_TRUE(cell.textFieldWidthOrHeight()->text().isEmpty());
    type(&window, cell.textFieldWidthOrHeight(), QStringLiteral("64"));
    // With one of the two free-size values set, the icon stays unlit.
    EXPECT_EQ(cell.resizeTypeImageName(), "resTypeFreeSizeImage") << "free size needs both";
    type(&window, cell.textFieldHeight(), QStringLiteral("48"));
    EXPECT_EQ(host.resize.width, 64);
    EXPECT_EQ(host.resize.height, 48);
    EXPECT_EQ(cell.resizeTypeImageName(), "resTypeFreeSizeActiveImage");

    // Emptying one value stores none and unlights the icon again.
    clear(cell.textFieldHeight());
    EXPECT_EQ(host.resize.height, std::nullopt);
    EXPECT_EQ(cell.resizeTypeImageName(), "resTypeFreeSizeImage");
}

TEST(ResizePanel, RefusesOutOfRangeTypingAndShowsOddPresetValuesAsStored)
{
    struct Case
    {
        KVResizeType type;
        const char *keys;
        const char *shown;
        int beeps;
    };
    // Typing is checked key by key. "10000" stops at "1000" because a fifth digit would pass 9999.
    // "0" is refused as a width and "-5" loses its minus. Percentages allow up to 1000, and in
    // "5.5" the dot is refused, giving "55".
    const Case cases[] = {
        {KVResizeType::byWidth, "10000", "1000", 1},
        {KVResizeType::byWidth, "0", "", 1},
        {KVResizeType::byWidth, "-5", "5", 1},
        {KVResizeType::byWidth, "9999", "9999", 0},
        {KVResizeType::percentage, "1001", "100", 1},
        {KVResizeType::percentage, "1000", "1000", 0},
        {KVResizeType::percentage, "5.5", "55", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        FakeHost host;
        QWidget window;
        KVResizeOptionsTableCellView cell(host, &window);
        choose(cell.popUpBtnResizeType(), int(rawValue(c.type)));
        KVTextField *field =
            c.type == KVResizeType::percentage ? cell.textFieldPercent() : cell.textFieldWidthOrHeight();
        BeepCounter beeps;
        type(&window, field, QString::fromLatin1(c.keys));
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(beeps.count, c.beeps);
    }

    // A preset's value that cannot be typed is shown as it is, the number the batch start names
    // when it refuses it, and showing it changes nothing.
    struct Stored
    {
        KVResizeType type;
        std::optional<qint64> width, height, percentage;
        const char *shownWidthOrHeight, *shownHeight, *shownPercent;
    };
    const Stored stored[] = {
        {KVResizeType::byWidth, 0, {}, {}, "0 px", "", ""},
        {KVResizeType::byHeight, {}, 0, {}, "0 px", "", ""},
        {KVResizeType::freeSize, -20, 9999, {}, "-20 px", "9999 px", ""},
        {KVResizeType::percentage, {}, {}, 0, "", "", "0%"},
    };
    for (const Stored &c : stored) {
        SCOPED_TRACE(int(rawValue(c.type)));
        FakeHost host;
        // Resizing is switched on before the cell reads the settings.
        host.resize.setIsResizeEnabled(true);
        host.resize.resizeType = c.type;
        host.resize.width = c.width;
        host.resize.height = c.height;
        host.resize.percentage = c.percentage;
        QWidget window;
        KVResizeOptionsTableCellView cell(host, &window);
        window.show();
        // The short wait lets queued events run before the displayed text, with its " px" or "%"
        // suffix, is read.
        QTest::qWait(20);
        EXPECT_EQ(cell.textFieldWidthOrHeight()->displayedText(), c.shownWidthOrHeight);
        EXPECT_EQ(cell.textFieldHeight()->displayedText(), c.shownHeight);
        EXPECT_EQ(cell.textFieldPercent()->displayedText(), c.shownPercent);
        // Showing an untypable value leaves every stored value as it was.
        EXPECT_EQ(host.resize.width, c.width);
        EXPECT_EQ(host.resize.height, c.height);
        EXPECT_EQ(host.resize.percentage, c.percentage);
    }
}

TEST(ResizePanel, TheCheckBoxStoresItsStateAndClickingAFieldSelectsTheRow)
{
    FakeHost host;
    QWidget window;
    KVResizeOptionsTableCellView cell(host, &window);
    window.show();
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    PostCounter selection(rawValue(KVNotification::selectedSettingsDidChange));
    // One click stores the flag, posts once and asks for one preview rebuild.
    QTest::mouseClick(cell.checkBoxDontEnlargeSmallerImages(), Qt::LeftButton);
    EXPECT_TRUE(host.resize.dontEnlargeSmallerImages);
    EXPECT_EQ(bulk.count(), 1);
    EXPECT_EQ(host.previewRebuildRequests, 1);
    // A click in a field and a press on the pop-up each post a selection change, two in all.
    QTest::mouseClick(cell.textFieldWidthOrHeight(), Qt::LeftButton);
    QTest::mousePress(cell.popUpBtnResizeType(), Qt::LeftButton);
    EXPECT_EQ(selection.count(), 2);
}

TEST(FormatPanel, TheTypeShowsTheQualityControlsOnlyWhereAJpegQualityApplies)
{
    struct Case
    {
        OutputType type;
        bool qualityShown;
        const char *label;
    };
    // Only "don't change" and JPEG show the quality controls; with "don't change" the label reads
    // "JPEG quality". Choosing "don't change" posts nothing, because a fresh host already has it.
    const Case cases[] = {
        {OutputType::dontChange, true, "JPEG quality"},
        {OutputType::JPEG, true, "Quality"},
        {OutputType::PNG, false, "Quality"},
        {OutputType::GIF, false, "Quality"},
        {OutputType::BMP, false, "Quality"},
        {OutputType::TIFF, false, "Quality"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        FakeHost host;
        KVFormatOptionsTableCellView cell(host);
        PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
        choose(cell.popUpBtnFormat(), int(rawValue(c.type)));
        EXPECT_EQ(host.format.fileType, c.type);
        EXPECT_EQ(!cell.viewQualitySettings()->isHidden(), c.qualityShown);
        EXPECT_EQ(cell.lblUnavailableQualitySettings()->isHidden(), c.qualityShown);
        EXPECT_EQ(cell.lblQuality()->text(), c.label);
        EXPECT_EQ(bulk.count(), c.type == OutputType::dontChange ? 0 : 1);
    }
}

TEST(FormatPanel, SliderAndFieldKeepInStep)
{
    FakeHost host;
    QWidget window;
    KVFormatOptionsTableCellView cell(host, &window);
    window.show();
    // A fresh host's quality shows as 80 on both controls.
    EXPECT_EQ(cell.sliderQuality()->value(), 80);
    EXPECT_EQ(cell.textFieldQuality()->text(), "80");
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));

    // A value set from code moves the slider without storing or posting.
    cell.sliderQuality()->setValue(54);
    EXPECT_EQ(bulk.count(), 0) << "only the user's moves count";
    cell.sliderQuality()->setFocus();
    // Right moves 54 to 55, storing it and posting once.
    QTest::keyClick(cell.sliderQuality(), Qt::Key_Right);
    EXPECT_EQ(cell.textFieldQuality()->text(), "55");
    EXPECT_EQ(host.format.quality, 55);
    EXPECT_EQ(bulk.count(), 1);
    // The first End moves to 100; the second finds the slider already there and posts nothing.
    // Left then gives 99.
    QTest::keyClick(cell.sliderQuality(), Qt::Key_End);
    QTest::keyClick(cell.sliderQuality(), Qt::Key_End);
    EXPECT_EQ(host.format.quality, 100);
    EXPECT_EQ(bulk.count(), 2) << "a key that leaves the slider where it is moves nothing";
    QTest::keyClick(cell.sliderQuality(), Qt::Key_Left);
    EXPECT_EQ(bulk.count(), 3);

    // Typing alone leaves the stored 99 until Return ends the edit, which stores 70 and moves the
    // slider without a second post.
    clear(cell.textFieldQuality());
    type(&window, cell.textFieldQuality(), QStringLiteral("70"));
    EXPECT_EQ(host.format.quality, 99) << "the field commits when editing ends";
    QTest::keyClick(cell.textFieldQuality(), Qt::Key_Return);
    EXPECT_EQ(host.format.quality, 70);
    EXPECT_EQ(cell.sliderQuality()->value(), 70);
    EXPECT_EQ(bulk.count(), 4) << "stored once, the slider following silently";

    // Return on an empty field puts the slider's 70 back in the field and stores nothing.
    clear(cell.textFieldQuality());
    QTest::keyClick(cell.textFieldQuality(), Qt::Key_Return);
    EXPECT_EQ(cell.textFieldQuality()->text(), "70") << "an emptied field takes the slider's value back";
    EXPECT_EQ(host.format.quality, 70);
    EXPECT_EQ(bulk.count(), 4);

    BeepCounter beeps;
    clear(cell.textFieldQuality());
    // "0" is below the range and beeps; in "101" the last key would pass 100 and beeps, leaving
    // "10", two beeps in all.
    type(&window, cell.textFieldQuality(), QStringLiteral("0"));
    type(&window, cell.textFieldQuality(), QStringLiteral("101"));
    EXPECT_EQ(cell.textFieldQuality()->text(), "10");
    EXPECT_EQ(beeps.count, 2);

    // The fresh host's keep-original flag is on, so one click turns it off.
    QTest::mouseClick(cell.checkBoxKeepOriginalQuality(), Qt::LeftButton);
    EXPECT_FALSE(host.format.keepOriginalQuality);
}

TEST(FormatPanel, APresetQualityOutsideTheRangeIsShownWithinIt)
{
    FakeHost host;
    // A stored 150 shows as 100 and a stored PNG as item 2.
    host.format.quality = 150;
    host.format.fileType = OutputType::PNG;
    KVFormatOptionsTableCellView cell(host);
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    EXPECT_EQ(cell.sliderQuality()->value(), 100);
    EXPECT_EQ(cell.textFieldQuality()->text(), "100");
    EXPECT_EQ(cell.popUpBtnFormat()->currentIndex(), 2);
    host.format.quality = -3;
    // updateSettings reads the host again: -3 shows as 1, nothing is posted and the stored -3 is
    // kept.
    cell.updateSettings();
    EXPECT_EQ(cell.textFieldQuality()->text(), "1");
    EXPECT_EQ(bulk.count(), 0);
    EXPECT_EQ(host.format.quality, -3);
}

TEST(RenamePanel, FieldsStoreEveryKeystrokeAndNoneWhenEmptied)
{
    FakeHost host;
    QWidget window;
    KVRenameOptionsTableCellView cell(host, &window);
    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    // Each of the four keystrokes stores and posts.
    type(&window, cell.textFieldName(), QStringLiteral("Trip"));
    EXPECT_EQ(host.rename.name, "Trip");
    EXPECT_EQ(bulk.count(), 4);
    // Emptying the field stores no name instead of an empty one, which is the fifth post.
    clear(cell.textFieldName());
    EXPECT_EQ(host.rename.name, std::nullopt);

    // "0005" is stored as the number 5. Four more keystroke posts and the clearing post bring the
    // count from 5 to 10.
    type(&window, cell.textFieldBeginAt(), QStringLiteral("0005"));
    EXPECT_EQ(host.rename.startingNumber, 5);
    clear(cell.textFieldBeginAt());
    EXPECT_EQ(host.rename.startingNumber, std::nullopt);
    EXPECT_EQ(bulk.count(), 10);
}

TEST(RenamePanel, RefusesSlashesNulTooLongNamesAndNumbersBeyond9999)
{
    struct Case
    {
        const char *name;
        bool nameField;
        QString start;
        QString keys;
        QString shown;
        int beeps;
    };
    const QString longName(230, u'a');
    // Names hold at most 230 characters and no slash. The starting number holds digits only, from
    // 0 to 9999, so the fifth digit of "10000" is refused.
    const Case cases[] = {
        {"a slash", true, {}, QStringLiteral("a/b"), QStringLiteral("ab"), 1},
        {"the 231st character", true, longName, QStringLiteral("b"), longName, 1},
        {"the 230th character", true, longName.left(229), QStringLiteral("b"), longName.left(229) + u'b', 0},
        {"10000", false, {}, QStringLiteral("10000"), QStringLiteral("1000"), 1},
        {"9999", false, {}, QStringLiteral("9999"), QStringLiteral("9999"), 0},
        {"0", false, {}, QStringLiteral("0"), QStringLiteral("0"), 0},
        {"a letter", false, {}, QStringLiteral("7x"), QStringLiteral("7"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        QWidget window;
        KVRenameOptionsTableCellView cell(host, &window);
        KVTextField *field = c.nameField ? cell.textFieldName() : cell.textFieldBeginAt();
        // The starting text is set from code before the BeepCounter exists, so only beeps from
        // typed keys are counted.
        field->setText(c.start);
        BeepCounter beeps;
        type(&window, field, c.keys);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(beeps.count, c.beeps);
    }

    FakeHost host;
    QWidget window;
    KVRenameOptionsTableCellView cell(host, &window);
    window.show();
    cell.textFieldName()->setFocus();
    BeepCounter beeps;
    QTest::keyClick(cell.textFieldName(), Qt::Key_A);
    // NUL cannot be typed, so it is inserted from code; the field still refuses it.
    cell.textFieldName()->insert(QString(QChar(u'\0')));
    EXPECT_EQ(cell.textFieldName()->text(), "a") << "NUL is refused";
}

TEST(RenamePanel, PopUpsStoreOnlyChangesAndPresetValuesAreShownWithinBounds)
{
    FakeHost host;
    host.rename.name = QString(300, u'n') + u'/';
    host.rename.startingNumber = 123456;
    host.rename.digitsPosition = KVRenameSettings::KVDigitsPosition::prefix;
    KVRenameOptionsTableCellView cell(host);
    // A preset name of 300 characters plus a slash shows as its first 230; 123456 shows as 9999.
    EXPECT_EQ(cell.textFieldName()->text(), QString(230, u'n'));
    EXPECT_EQ(cell.textFieldBeginAt()->text(), "9999");
    EXPECT_EQ(cell.popUpBtnDigitsPosition()->currentIndex(), 1);
    EXPECT_EQ(cell.popUpBtnDigitsPosition()->currentText(), "Before name");

    PostCounter bulk(rawValue(KVNotification::bulkSettingsDidChange));
    // Re-choosing the items already shown posts nothing; the two real changes post once each.
    choose(cell.popUpBtnDigitsPosition(), 1);
    choose(cell.popUpBtnNumberOfPaddingZeros(), 0);
    EXPECT_EQ(bulk.count(), 0);
    choose(cell.popUpBtnNumberOfPaddingZeros(), 2);
    choose(cell.popUpBtnDigitsPosition(), 0);
    EXPECT_EQ(host.rename.numberFormat, KVRenameSettings::KVNumberFormat::twoDigits);
    EXPECT_EQ(host.rename.digitsPosition, KVRenameSettings::KVDigitsPosition::suffix);
    EXPECT_EQ(bulk.count(), 2);
}
