/*
 * Tests the preset commands through a full delegate: saving, renaming, deleting and applying
 * presets, the Save As name sheet, the quit question, the success screen's Save Preset and the
 * first-launch import of earlier presets. SetUp leaves the store holding "default" and "Web", with
 * Web current, so tests that never call makeCurrent act on Web. Alerts are answered by a
 * ScriptedAlertRunner from a list of button and box answers, and it records each request. The name
 * sheet runs its own modal loop, so answerSheet hooks a handler to that loop before starting the
 * command that opens it.
 */
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVPresetWindowController.h"
#include "app/KVSuccessViewController.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVTaggedTextField.h"
#include "controls/KVTextField.h"
#include "model/KVPresetKeys.h"
#include "model/Localizer.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"
#include "support/MessageCapture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

/// A delegate whose store holds "default" and "Web", with a watermark and two settings on.
class PresetCommandsTest : public AppDelegateFixture
{
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        // Removing the file before loading makes the store start from the default preset alone,
        // not from whatever an earlier test wrote.
        QFile::remove(storePath());
        delegate->presetStore().loadPresets();
        // The settings are set before saving so that "Web" holds the watermark, format, metadata
        // and save path that later tests compare against.
        useWeb();
        delegate->presetStore().savePresetWithTitle(QStringLiteral("Web"));
    }

    // Sets the values the "Web" preset is saved from: one watermark "© Web", format and metadata
    // on, metadata options raw value 3 and the save path "/out/web".
    void useWeb()
    {
        auto watermark = std::make_shared<KVWatermark>();
        watermark->setText(QStringLiteral("© Web"));
        delegate->settings().watermarks = {watermark};
        delegate->settings().formatSettings.setIsFormatEnabled(true);
        delegate->settings().metadataSettings.setIsMetadataEnabled(true);
        delegate->settings().metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions(3);
        delegate->setSavePath(QStringLiteral("/out/web"));
    }

    static QString storePath()
    {
        return platform::StandardPaths::applicationSupportFolder().value() + QStringLiteral("/presets.plist");
    }
    // readFile gives a std::optional, so value() throws when the store file is missing or
    // unreadable; tests call this only while the file exists.
    static QVariantMap storedFile() { return platform::PropertyList::readFile(storePath()).value().toMap(); }
    QString current() const { return delegate->presetStore().currentPresetKey(); }
    // Only writes the defaults entry that names the current preset; nothing is applied until
    // loadCurrentPreset or a command reads it.
    void makeCurrent(const QString &key) { defaults.setString(QStringLiteral("currentPresetName"), key); }
    // Marks the current preset as edited, so hasUnsavedPresetChanges turns true.
    void edit() { delegate->presetChanged(); }

    /// Runs `action` while the name sheet is shown, typing `name` and pressing `button` there
    /// ("ok", "return" in the field, "cancel" or "" to leave it as it is and close it).
    void answerSheet(const QString &name, const QString &button, const std::function<void()> &action)
    {
        // Set by the handler; checked at the end so that a sheet that never opened fails the test
        // instead of passing quietly.
        bool shown = false;
        KVPresetWindowController *sheet = delegate->presetWindowController();
        // Answered once its own modal loop shows it.
        const auto answer = testsupport::once([sheet] { return sheet->isVisible(); },
            [&] {
                shown = true;
                // Captured before anything is typed, so tests can check how the sheet was
                // prepared: empty with OK off for Save As, the current name with OK on for rename.
                sheetTitle = sheet->windowTitle();
                sheetOKEnabledAtStart = sheet->btnOK()->isEnabled();
                sheetTextAtStart = sheet->textFieldPresetName()->text();
                // A null name keeps the sheet's text as prepared; any other name, even an empty
                // one, replaces it.
                if (!name.isNull()) {
                    sheet->textFieldPresetName()->clear();
                    QTest::keyClicks(sheet->textFieldPresetName(), name);
                }
                if (button == QStringLiteral("ok"))
                    QTest::mouseClick(sheet->btnOK(), Qt::LeftButton);
                if (button == QStringLiteral("return"))
                    QTest::keyClick(sheet->textFieldPresetName(), Qt::Key_Return);
                // A refused name, a "No" to the replace question, "cancel" or "" all leave the
                // sheet open; closing it ends its modal loop so that `action` can return.
                if (sheet->isVisible())
                    sheet->close();
            });
        // The command blocks in the sheet's modal loop, and the handler above answers the sheet
        // from inside that loop.
        action();
        EXPECT_TRUE(shown);
    }

    // These three are overwritten by each answerSheet call whose sheet shows; otherwise they keep
    // the previous call's values.
    QString sheetTitle;
    bool sheetOKEnabledAtStart = false;
    QString sheetTextAtStart;
};

} // namespace

TEST_F(PresetCommandsTest, TheDefaultPresetIsNeverSavedRenamedOrDeletedByTheCommands)
{
    makeCurrent(QStringLiteral("default"));
    edit();
    const QVariantMap before = storedFile();
    // The runner is scripted to confirm, so any command that asked would be answered and recorded;
    // the empty request list below proves that none asked.
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
    EXPECT_FALSE(delegate->presetStore().saveCurrentPreset());
    EXPECT_FALSE(delegate->presetStore().renameCurrentPreset(QStringLiteral("Mine")));
    EXPECT_FALSE(delegate->presetStore().deleteCurrentPreset());
    EXPECT_FALSE(delegate->menuItemActionSaveCurrentPreset());
    delegate->menuItemActionRenameCurrentPreset();
    delegate->menuItemActionDeleteCurrentPreset();
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_EQ(storedFile(), before);
    EXPECT_EQ(current(), QStringLiteral("default"));
    // The edit made above survives because none of the refused commands cleared it.
    EXPECT_TRUE(delegate->hasUnsavedPresetChanges());
}

TEST_F(PresetCommandsTest, SaveStoresTheEditsUnderTheCurrentKey)
{
    edit();
    delegate->settings().formatSettings.quality = 55;
    ASSERT_TRUE(delegate->menuItemActionSaveCurrentPreset());
    // The stored preset nests the quality under its "format" map, so the new 55 shows that Save
    // wrote the current settings under "Web".
    EXPECT_EQ(storedFile().value("Web").toMap().value("format").toMap().value("quality").toInt(), 55);
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
}

TEST_F(PresetCommandsTest, DeleteAsksThenReturnsToTheAppliedDefaultPreset)
{
    {
        // Declining with the second button must keep both the preset and the current key; the
        // braces end this runner before the next one is made.
        ScriptedAlertRunner alerts({{KVModalResponse::secondButton, 0}});
        delegate->menuItemActionDeleteCurrentPreset();
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].title,
            Localizer::localizedStringForKey(QStringLiteral("alert.deletePreset.title")));
        EXPECT_EQ(current(), QStringLiteral("Web"));
        EXPECT_TRUE(storedFile().contains("Web"));
    }
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
    delegate->menuItemActionDeleteCurrentPreset();
    // Keys of a QVariantMap come out sorted, so this also proves that nothing but "default" is
    // left.
    EXPECT_EQ(storedFile().keys(), QStringList({"default"}));
    EXPECT_EQ(current(), QStringLiteral("default"));
    // The default preset is applied: everything off, the output folder back on the desktop.
    EXPECT_TRUE(delegate->settings().watermarks.isEmpty());
    EXPECT_FALSE(delegate->settings().formatSettings.isFormatEnabled());
    EXPECT_EQ(delegate->savePath(), platform::StandardPaths::desktopFolder());
}

TEST_F(PresetCommandsTest, ApplyingReplacesEverySettingAndLeavesThePresetUnedited)
{
    // Resize, rename and an empty save path are not in "Web", so after applying they must be off,
    // zero and "/out/web" again: applying replaces every setting rather than merging.
    delegate->settings().resizeSettings.setIsResizeEnabled(true);
    delegate->settings().resizeSettings.width = 640;
    delegate->settings().renameSettings.setIsRenameEnabled(true);
    delegate->setSavePath({});
    edit();
    // Counts the watermark and bulk change notifications; applying a preset must post neither, so
    // the count stays 0.
    int posted = 0;
    const auto watermarkToken = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("watermarkSettingsDidChange"), nullptr,
        [&](const platform::Notification &) { ++posted; });
    const auto bulkToken = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("bulkSettingsDidChange"), nullptr, [&](const platform::Notification &) { ++posted; });

    delegate->loadCurrentPreset();
    const KVSettings &settings = delegate->settings();
    ASSERT_EQ(settings.watermarks.size(), 1);
    EXPECT_EQ(settings.watermarks[0]->text(), QStringLiteral("© Web"));
    EXPECT_FALSE(settings.resizeSettings.isResizeEnabled());
    EXPECT_FALSE(settings.resizeSettings.width);
    EXPECT_FALSE(settings.renameSettings.isRenameEnabled());
    EXPECT_TRUE(settings.formatSettings.isFormatEnabled());
    EXPECT_EQ(settings.metadataSettings.metadataOptions.rawValue, 3);
    EXPECT_EQ(delegate->savePath(), QStringLiteral("/out/web"));
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
    EXPECT_EQ(posted, 0);
    platform::NotificationCenter::defaultCenter().removeObserver(watermarkToken);
    platform::NotificationCenter::defaultCenter().removeObserver(bulkToken);

    // A current name the store does not hold changes nothing, not even the edited mark.
    edit();
    // "Gone" is not in the store, so the load that follows keeps Web's single watermark and the
    // edited mark.
    makeCurrent(QStringLiteral("Gone"));
    delegate->loadCurrentPreset();
    EXPECT_EQ(delegate->settings().watermarks.size(), 1);
    EXPECT_TRUE(delegate->hasUnsavedPresetChanges());
}

// The editor's six switches follow the applied preset; setting them runs none of their handlers,
// which would reset a setting or mark the preset as edited.
TEST_F(PresetCommandsTest, ApplyingSetsTheEditorsSwitchesWithoutTheirHandlers)
{
    // Each switch is set against Web's value (watermark off, resize on, format off, rename on), so
    // every box must move when Web is applied.
    delegate->settings().watermarks.clear();
    delegate->settings().resizeSettings.setIsResizeEnabled(true);
    delegate->settings().formatSettings.setIsFormatEnabled(false);
    delegate->settings().renameSettings.setIsRenameEnabled(true);
    edit();
    delegate->loadCurrentPreset();

    KVMainEditorViewController *editor = delegate->mainEditorVC();
    ASSERT_TRUE(editor);
    // Each editor box is paired with its state under "Web"; the objectName in the message names
    // the box that fails.
    const std::pair<QCheckBox *, bool> switches[] = {{editor->checkBoxWatermark(), true},
        {editor->checkBoxResize(), false}, {editor->checkBoxOptimize(), false},
        {editor->checkBoxFormat(), true}, {editor->checkBoxExif(), true}, {editor->checkBoxRename(), false}};
    for (const auto &[box, on] : switches) {
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), on) << box->objectName().toStdString();
    }
    // Had a box's handler run, a setting could be reset; the watermark count and metadata raw
    // value 3 show they were left as applied.
    EXPECT_EQ(delegate->settings().watermarks.size(), 1);
    EXPECT_EQ(delegate->settings().metadataSettings.metadataOptions.rawValue, 3);
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
}

TEST_F(PresetCommandsTest, TheNameSheetTrimsAsksBeforeReplacingAndCountsOnlyNewPresets)
{
    // The padded name is stored and made current as "Print", and a new preset makes
    // saveCurrentPresetAs return 1.
    answerSheet(QStringLiteral("  Print  "), QStringLiteral("ok"),
        [&] { EXPECT_EQ(delegate->saveCurrentPresetAs(), 1); });
    EXPECT_EQ(sheetTitle, Localizer::localizedStringForKey(QStringLiteral("presetWindow.title.saveAs")));
    EXPECT_FALSE(sheetOKEnabledAtStart);
    EXPECT_EQ(current(), QStringLiteral("Print"));
    EXPECT_TRUE(storedFile().contains("Print"));

    // An existing name confirmed with Return asks once: "No" keeps the sheet open and changes
    // nothing; closing it answers 0.
    const QVariantMap before = storedFile();
    {
        // "No" with the box ticked: the preset is kept, the answer is 0 once the sheet is closed,
        // and the tick is not stored.
        ScriptedAlertRunner alerts({{KVModalResponse::secondButton, 1}});
        answerSheet(QStringLiteral("Web"), QStringLiteral("return"),
            [&] { EXPECT_EQ(delegate->saveCurrentPresetAs(), 0); });
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_TRUE(alerts.requests[0].title.contains(QStringLiteral("Web")));
        EXPECT_EQ(storedFile(), before);
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("dontAskAgainReplacePreset")));
    }
    // "Yes" with the box ticked replaces it and asks no more.
    {
        // "Yes" with the box ticked. Format is switched off first, so Web stored without "format"
        // proves the replacement came from the current settings.
        ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 1}});
        delegate->settings().formatSettings.setIsFormatEnabled(false);
        answerSheet(QStringLiteral("Web"), QStringLiteral("ok"),
            [&] { EXPECT_EQ(delegate->saveCurrentPresetAs(), 1); });
        EXPECT_FALSE(storedFile().value("Web").toMap().contains("format"));
        EXPECT_TRUE(defaults.boolForKey(QStringLiteral("dontAskAgainReplacePreset")));
        // "Print" exists too, but with the tick stored the request count stays at 1, so no
        // question was asked.
        answerSheet(QStringLiteral("Print"), QStringLiteral("ok"),
            [&] { EXPECT_EQ(delegate->saveCurrentPresetAs(), 1); });
        EXPECT_EQ(alerts.requests.size(), 1);
    }
    // The localised default name stands for the default preset.
    answerSheet(QStringLiteral("Default"), QStringLiteral("ok"), [&] { delegate->saveCurrentPresetAs(); });
    // Typing "Default" selects the "default" key instead of adding a preset named "Default".
    EXPECT_EQ(current(), QStringLiteral("default"));
    EXPECT_FALSE(storedFile().contains("Default"));
}

TEST_F(PresetCommandsTest, TheNameSheetRefusesBlankAndOverlongNames)
{
    // A name of only spaces trims to empty: the answer is 0 and the store still holds just the two
    // presets from SetUp.
    answerSheet(
        QStringLiteral("   "), QStringLiteral("ok"), [&] { EXPECT_EQ(delegate->saveCurrentPresetAs(), 0); });
    EXPECT_EQ(storedFile().keys(), QStringList({"Web", "default"}));

    KVPresetWindowController *sheet = delegate->presetWindowController();
    // Prepared directly without its modal loop, so typing 260 characters shows the field stopping
    // at maximumNameLength.
    sheet->prepareForNewName();
    QTest::keyClicks(sheet->textFieldPresetName(), QString(260, u'x'));
    EXPECT_EQ(sheet->textFieldPresetName()->text().size(), KVPresetWindowController::maximumNameLength);
}

TEST_F(PresetCommandsTest, WithoutAnEditorTheSheetsOKStoresNothing)
{
    // A store whose application has no editor to take the settings from.
    const QString folder = dir.file(QStringLiteral("no-editor"));
    // A store on its own folder in the fixture's directory, with no application editor behind it;
    // OK must abort and no file may appear.
    KVPresetStore store(folder, defaults);
    KVPresetWindowController sheet(store, defaults);
    sheet.prepareForNewName();
    QTest::keyClicks(sheet.textFieldPresetName(), QStringLiteral("Mine"));
    QTest::mouseClick(sheet.btnOK(), Qt::LeftButton);
    EXPECT_EQ(sheet.modalResponse(), KVPresetWindowController::abortedResponse);
    EXPECT_TRUE(store.presetsDictionary().isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/presets.plist")));
}

TEST_F(PresetCommandsTest, RenameStoresTheCurrentSettingsUnderTheNewNameOnly)
{
    edit();
    // The edit made before renaming must travel with the new name: quality 42 is stored under "Web
    // 2", and "Web" is gone.
    delegate->settings().formatSettings.quality = 42;
    answerSheet(QStringLiteral("Web 2"), QStringLiteral("ok"),
        [&] { delegate->menuItemActionRenameCurrentPreset(); });
    EXPECT_EQ(sheetTitle, Localizer::localizedStringForKey(QStringLiteral("presetWindow.title.rename")));
    EXPECT_TRUE(sheetOKEnabledAtStart);
    EXPECT_EQ(sheetTextAtStart, QStringLiteral("Web"));
    EXPECT_EQ(storedFile().keys(), QStringList({"Web 2", "default"}));
    EXPECT_EQ(storedFile().value("Web 2").toMap().value("format").toMap().value("quality").toInt(), 42);
    EXPECT_EQ(current(), QStringLiteral("Web 2"));
}

TEST_F(PresetCommandsTest, TheQuitQuestionBranches)
{
    const QString suppressKey = QStringLiteral("dontAskAgainDiscardPresetChangesBeforeQuitting");
    using Reply = AppDelegate::TerminateReply;
    // One quit scenario per row. `answer` is the alert's button and box, `sheetButton` (empty
    // means no sheet may open) answers the name sheet, and `savedUnderWeb` says whether Web's
    // stored quality must equal this row's quality.
    struct Case
    {
        const char *name;
        QString current;
        bool edited;
        AlertAnswer answer;
        QString sheetButton; ///< how the name sheet is answered, when it opens
        Reply reply;
        bool asked;
        bool savedUnderWeb;
        bool suppressed;
    };
    const Case cases[] = {
        {"no unsaved changes", "Web", false, {}, {}, Reply::terminateNow, false, false, false},
        {"save a named preset", "Web", true, {KVModalResponse::firstButton, 0}, {}, Reply::terminateNow, true,
            true, false},
        {"don't save", "Web", true, {KVModalResponse::thirdButton, 0}, {}, Reply::terminateNow, true, false,
            false},
        {"cancel with the box ticked", "Web", true, {KVModalResponse::secondButton, 1}, {}, Reply::cancel,
            true, false, true},
        {"save the default preset, sheet cancelled", "default", true, {KVModalResponse::firstButton, 0},
            "cancel", Reply::cancel, true, false, false},
        {"save the default preset under a new name", "default", true, {KVModalResponse::firstButton, 0}, "ok",
            Reply::terminateNow, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row so that the row that ticks the box cannot silence the rows after it.
        defaults.setBool(suppressKey, false);
        makeCurrent(c.current);
        // Set directly rather than through presetChanged, so the first row can be unedited.
        delegate->presetStore().setHasUnsavedPresetChanges(c.edited);
        // The quality differs per row (40 for the first, 45 for the last), so a stored quality
        // equal to it can only come from this row's save.
        const int quality = 40 + int(&c - cases);
        delegate->settings().formatSettings.quality = quality;
        ScriptedAlertRunner alerts({c.answer});
        Reply reply = Reply::cancel;
        // The default preset cannot be saved in place, so Save opens the sheet. Cancelling it
        // cancels the quit; OK stores "Quit Copy" and quits, leaving Web untouched.
        if (c.sheetButton.isEmpty())
            reply = delegate->applicationShouldTerminate();
        else
            answerSheet(QStringLiteral("Quit Copy"), c.sheetButton,
                [&] { reply = delegate->applicationShouldTerminate(); });
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(alerts.requests.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_EQ(alerts.requests[0].buttons.size(), 3);
        EXPECT_EQ(
            storedFile().value("Web").toMap().value("format").toMap().value("quality").toInt() == quality,
            c.savedUnderWeb);
        EXPECT_EQ(defaults.boolForKey(suppressKey), c.suppressed);
    }
    // Once suppressed, quitting with unsaved changes asks nothing.
    defaults.setBool(suppressKey, true);
    delegate->presetStore().setHasUnsavedPresetChanges(true);
    ScriptedAlertRunner none;
    EXPECT_EQ(delegate->applicationShouldTerminate(), Reply::terminateNow);
    EXPECT_TRUE(none.requests.isEmpty());
}

TEST_F(PresetCommandsTest, AFailedWriteKeepsTheEditedMarkAndTheQuitWaits)
{
    edit();
    QFile::remove(storePath());
    // A directory at the store path makes the write fail, so choosing Save at quit must cancel the
    // quit and keep the mark.
    ASSERT_TRUE(QDir().mkpath(storePath())); // a folder where the file should be
    testsupport::MessageCapture capture;
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::cancel);
    EXPECT_TRUE(delegate->hasUnsavedPresetChanges());
    // Removes the directory so the store path can hold a file again.
    QDir(storePath()).removeRecursively();
}

// The success screen's Save Preset: stored under the current preset, or under a new name from the
// sheet for the default preset or with Alt held; the offer goes only once something was stored.
TEST_F(PresetCommandsTest, TheSuccessScreensSavePresetStoresOrAsksForAName)
{
    // `sheetButton` empty means the action must store without a sheet; `offerStays` says whether
    // the button and hint remain shown afterwards.
    struct Case
    {
        const char *name;
        QString current;
        bool altHeld;
        QString sheetButton; ///< empty: no sheet may open
        QString storedUnder; ///< empty: nothing is stored
        bool offerStays;
    };
    const Case cases[] = {
        {"named preset", "Web", false, {}, "Web", false},
        {"named preset with Alt", "Web", true, "ok", "Sheet Name", false},
        {"default preset", "default", false, "ok", "Sheet Name", false},
        {"default preset, sheet cancelled", "default", false, "cancel", {}, true},
    };
    KVSuccessViewController *screen = window().successVC();
    ASSERT_TRUE(screen);
    const QString title = Localizer::localizedStringForKey(QStringLiteral("btnSavePreset.title"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without "Sheet Name", with the file saved to match, so the check at the
        // end sees only this row's store.
        delegate->presetStore().removePreset(QStringLiteral("Sheet Name"));
        delegate->presetStore().savePresets();
        makeCurrent(c.current);
        // The edit is what makes updateTotalCount show the Save Preset button.
        edit();
        // A per-row quality, 30 plus the row's index, ties the stored value to this row.
        const int quality = 30 + int(&c - cases);
        delegate->settings().formatSettings.quality = quality;
        screen->updateTotalCount(2, 0, dir.path());
        ASSERT_FALSE(screen->btnSavePreset()->isHidden());
        // The action reads the modifier keys through this source, while flagsChanged swaps the
        // button's title to the alternate one when Alt is held.
        screen->setModifierSource([&] { return c.altHeld ? Qt::AltModifier : Qt::NoModifier; });
        screen->flagsChanged(c.altHeld ? Qt::AltModifier : Qt::NoModifier);
        if (c.altHeld)
            EXPECT_EQ(screen->btnSavePreset()->text(),
                Localizer::localizedStringForKey(QStringLiteral("btnSavePreset.alternateTitle")));

        if (c.sheetButton.isEmpty())
            screen->btnSavePresetAction();
        else
            answerSheet(QStringLiteral("Sheet Name"), c.sheetButton, [&] { screen->btnSavePresetAction(); });
        if (!c.storedUnder.isEmpty()) {
            EXPECT_EQ(current(), c.storedUnder);
            EXPECT_EQ(
                storedFile().value(c.storedUnder).toMap().value("format").toMap().value("quality").toInt(),
                quality);
        }
        // "Sheet Name" may be stored only by the rows whose sheet was confirmed.
        EXPECT_EQ(storedFile().contains("Sheet Name"), c.storedUnder == QStringLiteral("Sheet Name"));
        EXPECT_EQ(delegate->hasUnsavedPresetChanges(), c.offerStays);
        EXPECT_EQ(screen->btnSavePreset()->isHidden(), !c.offerStays);
        EXPECT_EQ(screen->lblHint()->isHidden(), !c.offerStays);
        // After every row, Alt included, the button shows its plain title again.
        EXPECT_EQ(screen->btnSavePreset()->text(), title);
    }
    // Without unsaved changes nothing is offered.
    delegate->presetStore().setHasUnsavedPresetChanges(false);
    // With nothing unsaved, the same count update leaves the offer hidden.
    screen->updateTotalCount(2, 0, dir.path());
    EXPECT_TRUE(screen->btnSavePreset()->isHidden());
}

TEST_F(PresetCommandsTest, TheFirstLaunchOffersEarlierPresetsOnce)
{
    const QString oldStore =
        platform::StandardPaths::oldApplicationSupportFolder().value() + "/presets.plist";
    QDir().mkpath(platform::StandardPaths::oldApplicationSupportFolder().value());
    // Earlier presets use the old keys; "Web" also exists in the current store, to show that an
    // import does not overwrite it.
    const QVariantMap old = {{"default preset", QVariantMap {{"presetSaveDateKey", 5.0}}},
        {"Holiday", QVariantMap {{"formatTypeKey", 2}, {"presetSaveDateKey", 6.0}}},
        {"Web", QVariantMap {{"formatTypeKey", 5}}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(old, oldStore));
    // Web is read before the import so it can be compared afterwards.
    const QVariantMap web = storedFile().value("Web").toMap();

    // Only a first launch, seen through this flag, offers the import; answering sets the flag.
    defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), false);
    {
        ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
        delegate->offerOldPresetImportOnFirstLaunch();
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].style, KVAlertStyle::informational);
    }
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("KVHasLaunchedBefore")));
    // "Holiday" is added, while the old "default preset" entry adds no key of its own.
    EXPECT_EQ(storedFile().keys(), QStringList({"Holiday", "Web", "default"}));
    EXPECT_EQ(storedFile().value("Web").toMap(), web); // the user's own preset stays
    // The old store file is only read: it is left exactly as written.
    EXPECT_EQ(platform::PropertyList::readFile(oldStore).value().toMap(), old);

    ScriptedAlertRunner none;
    // The flag set by the first offer makes this call ask nothing.
    delegate->offerOldPresetImportOnFirstLaunch();
    EXPECT_TRUE(none.requests.isEmpty());
    QFile::remove(oldStore);
}
