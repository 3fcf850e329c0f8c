/*
 * Tests how the preset pop-up fills, marks and applies presets over a delegate whose store and
 * defaults the fixture sets up. Each test acts through the pop-up, the store or the delegate and
 * checks the button's items, its current title and italic mark, the store's current key, the
 * applied settings, the alerts asked and the usage events sent. Alerts are answered by a
 * ScriptedAlertRunner that records each request. The fixture's listener gathers the names of usage
 * events in `events`.
 */
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"

#include "app/KVPresetsPopUpController.h"
#include "controls/KVPresetPopUpButton.h"
#include "model/Localizer.h"
#include "platform/UsageStatistics.h"

#include <QFile>
#include <QTest>

namespace {

QVariantMap presetAt(const QVariant &date, QVariantMap sections = {})
{
    // An invalid date leaves the preset without a creationDate, which is how the tests build
    // undated presets.
    if (date.isValid())
        sections.insert(QStringLiteral("creationDate"), date);
    return sections;
}

QString defaultTitle()
{
    // The title under which the "default" key appears in the pop-up.
    return Localizer::localizedStringForKey(QStringLiteral("defaultPresetName"));
}

/// A delegate with the pop-up attached, over a store of "default", "Web" (format on) and "Print"
/// (resize on), with "Web" current and applied.
class PresetsPopUpTest : public AppDelegateFixture
{
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        store().setPreset(QStringLiteral("default"), presetAt(100.0));
        store().setPreset(QStringLiteral("Web"),
            presetAt(200.0, {{QStringLiteral("format"), QVariantMap {{QStringLiteral("quality"), 60}}}}));
        store().setPreset(QStringLiteral("Print"),
            presetAt(300.0, {{QStringLiteral("resize"), QVariantMap {{QStringLiteral("width"), 3000}}}}));
        // The current name must be in the defaults before loadCurrentPreset, which applies it, so
        // "Web" starts current with no unsaved changes.
        defaults.setString(QStringLiteral("currentPresetName"), QStringLiteral("Web"));
        // The button is attached before the preset loads, so it is filled and shows "Web" from the
        // start.
        delegate->presetsPopUp().setButton(&button);
        delegate->loadCurrentPreset();
        // The listener is added after the setup steps, so only events from the test body reach
        // `events`.
        statisticsToken = platform::UsageStatistics::shared().addListener(
            [this](const platform::UsageStatistics::Event &event) { events << event.name; });
    }
    // The listener captures `this`, so it must be removed before the fixture is destroyed.
    void TearDown() override { platform::UsageStatistics::shared().removeListener(statisticsToken); }

    KVPresetStore &store() { return delegate->presetStore(); }
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < button.count(); ++i)
            list << button.itemText(i);
        return list;
    }
    /// Chooses `title` as a pick from the open list does: the item becomes current, then the
    /// choice is announced.
    void choose(const QString &title)
    {
        // A missing title stops here with the title in the failure message.
        const int target = button.findText(title);
        ASSERT_GE(target, 0) << title.toStdString();
        button.setCurrentIndex(target);
        Q_EMIT button.activated(target);
    }
    QString current() const { return delegate->presetStore().currentPresetKey(); }

    KVPresetPopUpButton button;
    QStringList events;
    platform::UsageStatistics::Token statisticsToken = 0;
};

} // namespace

TEST_F(PresetsPopUpTest, ListsPresetsOldestFirstWithUndatedOnesFirstAndShowsTheCurrentOne)
{
    store().setPreset(QStringLiteral("Undated"), presetAt(QVariant()));
    store().setPreset(QStringLiteral("Text date"), presetAt(QStringLiteral("yesterday")));
    store().setPreset(QStringLiteral("Older"), presetAt(150.0));
    delegate->presetsPopUp().fillPresetsMenu();
    // Both undated entries come first: a text date counts as undated. The dated ones follow by
    // creationDate: default 100, Older 150, Web 200, Print 300.
    EXPECT_EQ(titles(), QStringList({"Text date", "Undated", defaultTitle(), "Older", "Web", "Print"}));
    EXPECT_EQ(button.currentText(), QStringLiteral("Web"));
    EXPECT_EQ(delegate->presetsPopUp().selectedKey(), QStringLiteral("Web"));

    // An empty store still offers the default preset.
    for (const QString &key : store().presetsDictionary().keys())
        store().removePreset(key);
    delegate->presetsPopUp().fillPresetsMenu();
    EXPECT_EQ(titles(), QStringList({defaultTitle()}));
}

TEST_F(PresetsPopUpTest, TheTitleIsItalicExactlyWhileThePresetHasUnsavedChanges)
{
    // Setup loaded "Web" without edits, so nothing is marked yet.
    EXPECT_FALSE(button.isItalic());
    delegate->presetChanged();
    EXPECT_TRUE(button.isItalic());
    delegate->loadCurrentPreset();
    EXPECT_FALSE(button.isItalic());

    // A button handed over later shows the mark at once.
    delegate->presetChanged();
    KVPresetPopUpButton later;
    // The unsaved mark set above must reach a button attached after it.
    delegate->presetsPopUp().setButton(&later);
    EXPECT_TRUE(later.isItalic());
    EXPECT_EQ(later.currentText(), QStringLiteral("Web"));
}

TEST_F(PresetsPopUpTest, ChoosingAPresetAppliesItByKey)
{
    ScriptedAlertRunner alerts;
    // The keyboard on the closed pop-up chooses too.
    QTest::keyClick(&button, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Print"));
    EXPECT_TRUE(delegate->settings().resizeSettings.isResizeEnabled());
    EXPECT_FALSE(delegate->settings().formatSettings.isFormatEnabled());
    EXPECT_EQ(events, QStringList({"choosePreset"}));

    // The default preset is chosen under its localised title.
    choose(defaultTitle());
    EXPECT_EQ(current(), QStringLiteral("default"));
    EXPECT_FALSE(delegate->settings().resizeSettings.isResizeEnabled());

    // Choosing the current preset again does nothing.
    events.clear();
    // Reporting the already current index must neither apply the preset again, send an event nor
    // ask about changes.
    delegate->presetsPopUp().presetDidChange(button.currentIndex());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(alerts.requests.isEmpty());
}

TEST_F(PresetsPopUpTest, APresetNamedLikeTheDefaultTitleIsItsOwnPreset)
{
    store().setPreset(defaultTitle(),
        presetAt(400.0, {{QStringLiteral("optimize"), QVariantMap {{QStringLiteral("level"), 2}}}}));
    delegate->presetsPopUp().fillPresetsMenu();
    // Two items now share the default title, so the item is found by its data, the key, rather
    // than by its text.
    button.setCurrentIndex(button.findData(defaultTitle()));
    delegate->presetsPopUp().presetDidChange(button.currentIndex());
    EXPECT_EQ(current(), defaultTitle());
    EXPECT_TRUE(delegate->settings().optimizeSettings.isOptimizeEnabled());
    EXPECT_EQ(delegate->presetsPopUp().selectedKey(), defaultTitle());
}

TEST_F(PresetsPopUpTest, UnsavedChangesAskBeforeSwitching)
{
    struct Case
    {
        const char *name;
        AlertAnswer answer;
        bool switches;
        bool asksNoMore;
    };
    // The answer's second field is the box's tick. Ticked with Cancel, it still leaves the setting
    // off.
    const Case cases[] = {
        {"cancel puts the pop-up back and keeps the edits", {KVModalResponse::secondButton, 1}, false, false},
        {"proceed switches", {KVModalResponse::firstButton, 0}, true, false},
        {"proceed with the box ticked asks no more", {KVModalResponse::firstButton, 1}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the "don't ask" setting and reloads "Web", so an earlier case cannot
        // change its outcome.
        defaults.setBool(QStringLiteral("dontAskAgainDiscardPresetChanges"), false);
        defaults.setString(QStringLiteral("currentPresetName"), QStringLiteral("Web"));
        delegate->loadCurrentPreset();
        delegate->presetsPopUp().selectPreset(QStringLiteral("Web"));
        // Editing quality to 42 and reporting the change makes switching away ask first.
        delegate->settings().formatSettings.quality = 42;
        delegate->presetChanged();
        events.clear();

        ScriptedAlertRunner alerts({c.answer});
        choose(QStringLiteral("Print"));
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].title,
            Localizer::localizedStringForKey(QStringLiteral("alert.presetHasUnsavedChanges.title")));
        EXPECT_EQ(current(), QLatin1String(c.switches ? "Print" : "Web"));
        EXPECT_EQ(button.currentText(), QLatin1String(c.switches ? "Print" : "Web"));
        EXPECT_EQ(delegate->hasUnsavedPresetChanges(), !c.switches);
        // 42 survives only on cancel. After switching, Print's settings apply, and quality reads
        // 80.
        EXPECT_EQ(delegate->settings().formatSettings.quality, c.switches ? 80 : 42);
        EXPECT_EQ(events.size(), c.switches ? 1 : 0);
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("dontAskAgainDiscardPresetChanges")), c.asksNoMore);

        if (c.asksNoMore) {
            // With the box ticked, a later edit switches back without a second request.
            delegate->presetChanged();
            choose(QStringLiteral("Web"));
            EXPECT_EQ(alerts.requests.size(), 1);
            EXPECT_EQ(current(), QStringLiteral("Web"));
        }
    }
}

TEST_F(PresetsPopUpTest, SavingAndDeletingRefillThePopUpOnTheirPreset)
{
    // A fixed clock of 500, later than every stored date, makes the saved preset sort last.
    store().setClockForTesting([] { return 500.0; });
    ASSERT_TRUE(store().savePresetWithTitle(QStringLiteral("Newest")));
    EXPECT_EQ(titles().last(), QStringLiteral("Newest"));
    EXPECT_EQ(button.currentText(), QStringLiteral("Newest"));

    // The first button confirms the deletion, after which the pop-up falls back to the default
    // title with no unsaved mark.
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
    delegate->menuItemActionDeleteCurrentPreset();
    EXPECT_FALSE(titles().contains(QStringLiteral("Newest")));
    EXPECT_EQ(button.currentText(), defaultTitle());
    EXPECT_FALSE(button.isItalic());
}
