/*
 * Table tests for menu validation and for the text and preference commands behind those menu
 * items. A fixed font registry of three families decides which bold and italic faces exist.
 * Watermarks are built inside a function-local static, so they are created only when a test first
 * needs them and outlive the states that point at them. State builders start from an editing state
 * and change one or two flags. Each case runs validateMenuCommand with the fixture fonts and
 * compares all four result fields. The text command tests count watermarkSettingsDidChange
 * notifications observed on one watermark, and the preference test works on defaults stored in a
 * temporary file.
 */
#include "app/KVMenuValidation.h"

#include "app/KVPreferenceCommands.h"
#include "app/KVTextCommands.h"
#include "model/KVNotification.h"
#include "model/KVWatermark.h"
#include "platform/NotificationCenter.h"
#include "platform/UsageStatistics.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/WatermarkChanges.h"

#include <gtest/gtest.h>

#include <cstring>

using Command = KVMenuCommand;
using platform::FontFace;
using platform::FontRegistry;

namespace {

// Every face gets exactly one family name; in the fixture the Bold styles use weight 200, the
// Italic styles slant 100, and the rest weight 80 with the default slant 0.
FontFace face(const char *postScriptName, const char *family, const char *style, int weight, int slant = 0)
{
    FontFace f;
    f.postScriptName = QString::fromLatin1(postScriptName);
    f.familyNames = {QString::fromLatin1(family)};
    f.styleName = QString::fromLatin1(style);
    f.weight = weight;
    f.slant = slant;
    return f;
}

// Sans has every member; Slab has no italic; Mono has a regular member only.
const FontRegistry &fixtureFonts()
{
    // Built on the first call and shared by every test after that; the tests only read it.
    static const FontRegistry fonts({
        face("Sans-Regular", "Sans", "Regular", 80),
        face("Sans-Bold", "Sans", "Bold", 200),
        face("Sans-Italic", "Sans", "Italic", 80, 100),
        face("Sans-BoldItalic", "Sans", "Bold Italic", 200, 100),
        face("Slab-Regular", "Slab", "Regular", 80),
        face("Slab-Bold", "Slab", "Bold", 200),
        face("Mono-Regular", "Mono", "Regular", 80),
    });
    return fonts;
}

// Defaults give a regular Sans face at size 48 with no underline, so each mark sets only what its
// case is about.
KVWatermark mark(
    KVWatermarkType type, const char *font = "Sans-Regular", double size = 48, bool underline = false)
{
    KVWatermark watermark;
    watermark.setType(type);
    watermark.setFontName(QString::fromLatin1(font));
    watermark.setFontSize(size);
    watermark.setIsUnderline(underline);
    return watermark;
}

// Made on first use: a watermark needs the application object for its default text.
struct Marks
{
    // Members are built in declaration order when marks() is first called.
    KVWatermark text = mark(KVWatermarkType::text);
    KVWatermark script = mark(KVWatermarkType::script, "Sans-Bold");
    // Bold, italic and underlined together, so one mark checks all three toggles as on.
    KVWatermark date = mark(KVWatermarkType::datestamp, "Sans-BoldItalic", 48, true);
    KVWatermark image = mark(KVWatermarkType::image);
    KVWatermark slabBold = mark(KVWatermarkType::text, "Slab-Bold");
    KVWatermark mono = mark(KVWatermarkType::text, "Mono-Regular");
    // Names a face missing from the registry: bold and italic are disabled and toggling leaves the
    // name unchanged, yet Bigger stays enabled.
    KVWatermark missingFont = mark(KVWatermarkType::text, "Nowhere-Regular");
    // These two sit either side of the lower limit for Smaller: the cases expect it disabled at
    // 1.9 and enabled at 2.0.
    KVWatermark size19 = mark(KVWatermarkType::text, "Sans-Regular", 1.9);
    KVWatermark size20 = mark(KVWatermarkType::text, "Sans-Regular", 2.0);
};

const Marks &marks()
{
    // Static so the watermarks outlive every state whose selectedWatermark points at them.
    static const Marks made;
    return made;
}

// The editor screen with photos listed, a batch ready to start, a user preset with changes.
KVMenuState editing(KVMenuState state = {})
{
    // No watermark is selected here, so text commands stay disabled until withSelection adds one.
    state.hasEditor = true;
    state.editorScreenShown = true;
    state.hasPhotos = true;
    state.canStartProcessing = true;
    state.hasUnsavedPresetChanges = true;
    state.sidebarShown = true;
    return state;
}

KVMenuState withSelection(const KVWatermark &watermark)
{
    KVMenuState state = editing();
    // Stores a pointer, not a copy, so the watermark must outlive the state; callers pass members
    // of the static Marks.
    state.selectedWatermark = &watermark;
    return state;
}

KVMenuState processing()
{
    KVMenuState state = editing();
    // Hides the editor screen and keeps a text selection, so the cases show that the batch alone
    // disables the text commands.
    state.editorScreenShown = false;
    state.isProcessing = true;
    state.selectedWatermark = &marks().text;
    return state;
}

// Clearing canStartProcessing along with hasPhotos makes Start disabled but leaves its title as
// Start.
KVMenuState noPhotos()
{
    KVMenuState state = editing();
    state.hasPhotos = false;
    state.canStartProcessing = false;
    return state;
}

KVMenuState defaultPreset()
{
    KVMenuState state = editing();
    state.defaultPresetShown = true;
    return state;
}

// No editor at all, but with unsaved changes, so preset save and rename stay enabled while sidebar
// and deleteAll are disabled.
KVMenuState noEditor()
{
    KVMenuState state;
    state.hasUnsavedPresetChanges = true;
    return state;
}

// on is the default item state: enabled, unchecked, no title key, not hidden; off changes only
// enabled.
const KVMenuItemState on {};
const KVMenuItemState off {.enabled = false};
// Used for toggle commands, where the test compares the check mark as well as enabled.
KVMenuItemState checked(bool enabled, bool isChecked)
{
    return {.enabled = enabled, .checked = isChecked};
}
// Used for commands whose title depends on state, such as Start becoming Cancel during a batch.
KVMenuItemState titled(bool enabled, const char *key)
{
    return {.enabled = enabled, .titleKey = QString::fromUtf8(key)};
}

} // namespace

// Each row names one command and one state; the loop compares every field, so a row that sets only
// enabled still requires the rest to match the defaults.
TEST(KVMenuValidation, EnablesChecksAndTitlesEachCommandByState)
{
    struct Case
    {
        const char *name;
        Command command;
        KVMenuState state;
        KVMenuItemState expected;
    };
    // The inline lambdas build a one-off state from editing() or processing() with one flag
    // flipped, for rows that need no named builder.
    const Case cases[] = {
        // Photos and the batch.
        {"import on the editor", Command::import, editing(), on},
        {"import with no photos", Command::import, noPhotos(), on},
        {"import during a batch", Command::import, processing(), off},
        {"start when ready", Command::start, editing(), titled(true, "MainMenu_File_Start")},
        {"start with nothing to do", Command::start, noPhotos(), titled(false, "MainMenu_File_Start")},
        {"start during a batch cancels it", Command::start, processing(),
            titled(true, "MainMenu_File_Cancel")},
        {"delete selected with photos", Command::deleteSelected, editing(), on},
        {"delete selected without photos", Command::deleteSelected, noPhotos(), off},
        {"delete all during a batch", Command::deleteAll, processing(), off},
        {"show in file manager without photos", Command::showInFinder, noPhotos(), off},
        {"show in file manager with photos", Command::showInFinder, editing(), on},
        {"delete all without an editor", Command::deleteAll, noEditor(), off},

        // Text commands.
        {"bold without a selection", Command::bold, editing(), checked(false, false)},
        {"bold on a regular face", Command::bold, withSelection(marks().text), checked(true, false)},
        {"bold on a bold script", Command::bold, withSelection(marks().script), checked(true, true)},
        {"bold on a bold italic date stamp", Command::bold, withSelection(marks().date), checked(true, true)},
        {"bold on a family without bold", Command::bold, withSelection(marks().mono), checked(false, false)},
        {"bold on a font not installed", Command::bold, withSelection(marks().missingFont),
            checked(false, false)},
        {"bold on an image", Command::bold, withSelection(marks().image), checked(false, false)},
        {"bold during a batch", Command::bold, processing(), checked(false, false)},
        {"italic on a family without italic", Command::italic, withSelection(marks().slabBold),
            checked(false, false)},
        {"italic on an italic face", Command::italic, withSelection(marks().date), checked(true, true)},
        {"italic on a regular face", Command::italic, withSelection(marks().text), checked(true, false)},
        {"italic on an image", Command::italic, withSelection(marks().image), checked(false, false)},
        {"underline off", Command::underline, withSelection(marks().text), checked(true, false)},
        {"underline on", Command::underline, withSelection(marks().date), checked(true, true)},
        {"underline on an image", Command::underline, withSelection(marks().image), checked(false, false)},
        {"underline without a selection", Command::underline, editing(), checked(false, false)},
        {"bigger on a missing font", Command::bigger, withSelection(marks().missingFont), on},
        {"bigger on an image", Command::bigger, withSelection(marks().image), off},
        {"smaller at 1.9", Command::smaller, withSelection(marks().size19), off},
        {"smaller at 2.0", Command::smaller, withSelection(marks().size20), on},
        {"smaller on an image", Command::smaller, withSelection(marks().image), off},
        {"smaller during a batch", Command::smaller, processing(), off},

        // Presets: never during a batch; save needs changes; the default preset is not renamed,
        // deleted or saved over.
        {"save with changes", Command::saveCurrentPreset, editing(), on},
        {"save without changes", Command::saveCurrentPreset,
            [] {
                KVMenuState s = editing();
                s.hasUnsavedPresetChanges = false;
                return s;
            }(),
            off},
        {"save over the default preset", Command::saveCurrentPreset, defaultPreset(), off},
        {"save without an editor", Command::saveCurrentPreset, noEditor(), on},
        {"save during a batch", Command::saveCurrentPreset, processing(), off},
        {"rename a user preset", Command::renameCurrentPreset, editing(), on},
        {"rename the default preset", Command::renameCurrentPreset, defaultPreset(), off},
        {"rename without an editor", Command::renameCurrentPreset, noEditor(), on},
        {"delete a user preset", Command::deleteCurrentPreset, editing(), on},
        {"delete the default preset", Command::deleteCurrentPreset, defaultPreset(), off},
        {"delete during a batch", Command::deleteCurrentPreset, processing(), off},
        {"save as on the default preset", Command::saveCurrentPresetAs, defaultPreset(), on},
        {"save as during a batch", Command::saveCurrentPresetAs, processing(), off},

        // Sidebar, statistics, the rest.
        {"sidebar shown", Command::toggleSidebar, editing(), titled(true, "MainMenu_View_Hide Sidebar")},
        {"sidebar hidden", Command::toggleSidebar,
            [] {
                KVMenuState s = editing();
                s.sidebarShown = false;
                return s;
            }(),
            titled(true, "MainMenu_View_Show Sidebar")},
        {"sidebar during a batch", Command::toggleSidebar, processing(),
            titled(false, "MainMenu_View_Hide Sidebar")},
        {"sidebar without an editor", Command::toggleSidebar, noEditor(), off},
        {"statistics off", Command::toggleSendStatistics, editing(), checked(true, false)},
        {"statistics on during a batch", Command::toggleSendStatistics,
            [] {
                KVMenuState s = processing();
                s.sendStatistics = true;
                return s;
            }(),
            checked(true, true)},
        {"release notes are hidden", Command::releaseNotes, editing(), {.enabled = false, .hidden = true}},
        {"welcome during a batch", Command::welcome, processing(), on},
        {"about without an editor", Command::showAbout, noEditor(), on},
        {"reset warnings during a batch", Command::resetAllDialogWarnings, processing(), on},
        {"fonts without a selection", Command::showFonts, noPhotos(), on},
        {"help", Command::showHelp, noEditor(), on},
    };
    // SCOPED_TRACE adds the case name to any failure inside this loop body.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the enum, the state and the fonts go in, so the result depends on no menu widgets.
        const KVMenuItemState got = validateMenuCommand(c.command, c.state, fixtureFonts());
        EXPECT_EQ(got.enabled, c.expected.enabled);
        EXPECT_EQ(got.checked, c.expected.checked);
        EXPECT_EQ(got.titleKey, c.expected.titleKey);
        EXPECT_EQ(got.hidden, c.expected.hidden);
    }
}

// Toggling a trait moves to the sibling face in the same family; when that face is missing or the
// font is unknown, the name stays the same and nothing is announced.
TEST(KVTextCommands, BoldAndItalicSwitchWithinTheFamilyOrLeaveTheWatermarkAlone)
{
    struct Case
    {
        const char *from;
        bool bold;
        const char *to;
    };
    // Example: Sans-BoldItalic with bold toggled drops the bold and becomes Sans-Italic; Slab-Bold
    // with italic toggled stays Slab-Bold because Slab has no italic.
    const Case cases[] = {
        {"Sans-Regular", true, "Sans-Bold"},
        {"Sans-Bold", true, "Sans-Regular"},
        {"Sans-BoldItalic", true, "Sans-Italic"},
        {"Sans-Italic", false, "Sans-Regular"},
        {"Sans-Bold", false, "Sans-BoldItalic"},
        {"Slab-Bold", false, "Slab-Bold"},
        {"Mono-Regular", true, "Mono-Regular"},
        {"Nowhere-Regular", true, "Nowhere-Regular"},
    };
    for (const Case &c : cases) {
        // Labels the trace with the starting face and the trait toggled, such as "Sans-Bold
        // italic".
        SCOPED_TRACE(std::string(c.from) + (c.bold ? " bold" : " italic"));
        KVWatermark watermark = mark(KVWatermarkType::text, c.from, 30);
        int posted = 0;
        // Observes only notifications whose object is this watermark, so other objects posting the
        // same name are not counted.
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            rawValue(KVNotification::watermarkSettingsDidChange), &watermark,
            [&](const platform::Notification &) { ++posted; });
        KVTextCommands::toggleTrait(watermark, c.bold, fixtureFonts());
        // Removed before the checks so the lambda, which captures locals by reference, is not
        // called after this iteration.
        platform::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(watermark.fontName(), QString::fromLatin1(c.to));
        EXPECT_EQ(watermark.fontSize(), 30);
        // Expects exactly one notification when the font name changes and none when it stays the
        // same.
        EXPECT_EQ(posted, std::strcmp(c.from, c.to) == 0 ? 0 : 1);
    }
}

TEST(KVTextCommands, BiggerStopsAtTheLargestSizeTheBoxTakes)
{
    // The top of the font size range, taken from the watermark type itself.
    const double largest = double(KVWatermark::fontSizeRange.maximum);
    KVWatermark watermark = mark(KVWatermarkType::text, "Sans-Regular", largest - 0.5);
    // Starting half a step below the maximum, one step up clamps to the maximum instead of
    // overshooting by 0.5, and a second step stays there.
    KVTextCommands::changeFontSize(watermark, +1);
    EXPECT_EQ(watermark.fontSize(), largest);
    KVTextCommands::changeFontSize(watermark, +1);
    EXPECT_EQ(watermark.fontSize(), largest);
}

TEST(KVTextCommands, SizeAndUnderlineAnnounceOneChangeEach)
{
    // Starts at 2, so the first step down goes below the lower limit for Smaller that the
    // validation cases check.
    KVWatermark watermark = mark(KVWatermarkType::text, "Sans-Regular", 2);
    QStringList changes;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        rawValue(KVNotification::watermarkSettingsDidChange), &watermark,
        [&](const platform::Notification &n) { changes << testsupport::changeTypeName(n); });
    // Traced: 2 down to 1, back to 2, then to 3 once notifications are off, so only two size
    // changes are announced and the final size is 3.
    KVTextCommands::changeFontSize(watermark, -1);
    KVTextCommands::changeFontSize(watermark, +1);
    // Two toggles return underline to off, each announced once.
    KVTextCommands::toggleUnderline(watermark);
    KVTextCommands::toggleUnderline(watermark);
    // With property-change notifications off, the next size step is still applied but nothing is
    // posted.
    watermark.setPostsPropertyChangedNotifications(false);
    KVTextCommands::changeFontSize(watermark, +1);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(changes,
        QStringList(
            {"fontSizeChanged", "fontSizeChanged", "underlineStyleChanged", "underlineStyleChanged"}));
    EXPECT_EQ(watermark.fontSize(), 3);
    EXPECT_FALSE(watermark.isUnderline());
}

TEST(KVPreferenceCommands, ResetBringsBackEveryQuestionAndStatisticsToggleTwiceRestores)
{
    // A temporary plist keeps the test from touching real preferences.
    testsupport::TempDir dir;
    platform::UserDefaults defaults(dir.file(QStringLiteral("Korvane.plist")));
    const QStringList keys = {"dontAskAgainClearGallery", "dontAskAgainDiscardPresetChanges",
        "dontAskAgainDiscardPresetChangesBeforeQuitting", "dontAskAgainReplacePreset"};
    for (const QString &key : keys)
        defaults.setBool(key, true);
    // Reset writes false for each key instead of removing it, which is why hasUserValue stays true
    // afterwards.
    KVPreferenceCommands::resetAllDialogWarnings(defaults);
    for (const QString &key : keys) {
        EXPECT_TRUE(defaults.hasUserValue(key)) << key.toStdString();
        EXPECT_FALSE(defaults.boolForKey(key)) << key.toStdString();
    }

    // Shared across the process, so its enabled flag is saved here and restored at the end.
    platform::UsageStatistics &statistics = platform::UsageStatistics::shared();
    const bool wasEnabled = statistics.isEnabled();
    // The stored preference and the live switch both start off, so the first toggle must turn both
    // on and the second both off.
    defaults.setBool(QStringLiteral("SendStatistics"), false);
    statistics.setEnabled(false);
    KVPreferenceCommands::toggleSendStatistics(defaults, statistics);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("SendStatistics")));
    EXPECT_TRUE(statistics.isEnabled());
    KVPreferenceCommands::toggleSendStatistics(defaults, statistics);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("SendStatistics")));
    EXPECT_FALSE(statistics.isEnabled());
    statistics.setEnabled(wasEnabled);
}
