/*
 * Tests the welcome window, the watermark quick tour, the about window, page links and the title
 * bar strip through the delegate the fixture builds. ScopedBundle and RecordingURLOpener each
 * install a test double in their constructor and restore the default in their destructor, so their
 * scope decides which checks see the double. Most modal windows go through the fixture's recording
 * runner, which returns at once. ModalRunEndsHoweverTheWindowCloses clears that runner so that
 * real modal loops run, and puts it back at its end. Tests that need to see alerts create a
 * ScriptedAlertRunner.
 */
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "app/KVAboutWindowController.h"
#include "app/KVMainMenu.h"
#include "app/KVModalWindowRunner.h"
#include "app/KVPageLinks.h"
#include "app/KVTitleBarShadowView.h"
#include "app/KVTitlebarAccessoryViewController.h"
#include "app/KVWatermarkQuickTourWindowController.h"
#include "app/KVWelcomeWindowController.h"
#include "controls/KVAnimationView.h"
#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "platform/Workspace.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using SecondaryWindows = AppDelegateFixture;

/// A bundle with only the string table and information values given, while it lives.
class ScopedBundle
{
public:
    // The string table is written as the English table, and the bundle gets "en" as its only
    // language, so lookups resolve against the given strings alone.
    ScopedBundle(const QByteArray &strings, const QVariantMap &info)
    {
        m_dir.write(QStringLiteral("l10n/en.lproj/Localizable.strings"), strings);
        platform::Bundle::setMainForTesting(
            std::make_shared<platform::Bundle>(m_dir.path(), QStringList {QStringLiteral("en")}, info));
        // The localizer's cached bundle is cleared after the swap, so the next lookup reads the
        // new bundle rather than strings cached from the previous one.
        Localizer::cleanNativeBundle();
    }
    ~ScopedBundle()
    {
        // This body runs before m_dir is destroyed, so the real bundle is back and the cache is
        // emptied while the test folder still exists.
        platform::Bundle::setMainForTesting(nullptr);
        Localizer::cleanNativeBundle();
    }

private:
    // The folder the installed bundle points at; it lives exactly as long as the installation.
    testsupport::TempDir m_dir;
};

/// Records the addresses handed to the browser, while it lives; the browser opens them unless
/// told that none answers.
class RecordingURLOpener
{
public:
    explicit RecordingURLOpener(bool browserAnswers = true)
    {
        // The lambda captures this, so addresses land in this object's list. Passing false makes
        // every opening report failure, which is the path that raises the cannot-open alert.
        platform::Workspace::setURLOpenerForTesting([this, browserAnswers](const QUrl &url) {
            opened << url;
            return browserAnswers;
        });
    }
    // An empty function puts the workspace's own opener back.
    ~RecordingURLOpener() { platform::Workspace::setURLOpenerForTesting({}); }
    QList<QUrl> opened;
};

// A 1 x 1 animated GIF with `frames` frames.
QByteArray animatedGif(int frames)
{
    // The output is a fixed leading part, then the same two pieces for each frame, then one
    // closing byte; only the frame count varies, so animatedGif(50) yields the 50 frames the tour
    // test counts.
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    gif += QByteArray::fromHex("21ff0b4e45545343415045322e300301000000");
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray::fromHex("21f904000a000000");
        gif += QByteArray::fromHex("2c0000000001000100000202440100");
    }
    gif += QByteArray::fromHex("3b");
    return gif;
}

} // namespace

// The welcome window runs before anything else of the launch asks or loads, once per account.
TEST_F(SecondaryWindows, WelcomeRunsFirstAndOnlyAtTheFirstLaunch)
{
    // With no answers scripted, its request list shows whether any alert was asked for before the
    // welcome window ran.
    ScriptedAlertRunner alerts;
    bool flagWrittenFirst = false;
    bool mainWindowWaited = false;
    bool presetsWaited = false;
    // onRun fires while the welcome window would be showing. The three flags capture the launch
    // state at that moment: the shown flag already saved, the main window still hidden, and no
    // presets and no alert yet.
    modalWindows.onRun = [&](QDialog &) {
        flagWrittenFirst = defaults.boolForKey(QStringLiteral("welcomeWindowWasShown"));
        mainWindowWaited = !window().isVisible();
        presetsWaited = delegate->presetStore().presetsDictionary().isEmpty() && alerts.requests.isEmpty();
    };
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(modalWindows.windows, QStringList {QStringLiteral("welcomeWindow")});
    EXPECT_TRUE(flagWrittenFirst);
    EXPECT_TRUE(mainWindowWaited);
    EXPECT_TRUE(presetsWaited);
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(delegate->presetStore().presetsDictionary().isEmpty());
    delegate->applicationWillTerminate();

    // The next launch goes straight to the main window.
    makeDelegate();
    // The new delegate reads the saved flag from the same defaults, so no second welcome run is
    // recorded and the count stays at one.
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(modalWindows.windows.size(), 1);
    EXPECT_TRUE(window().isVisible());
    delegate->applicationWillTerminate();
}

TEST_F(SecondaryWindows, WelcomeWindowIsMadeOnceWithItsTexts)
{
    // The controller exists only after this first run. Texts are compared with the localizer's
    // strings rather than fixed text, so the checks hold in any language.
    delegate->runWelcomeWindowModal();
    KVWelcomeWindowController *welcome = delegate->welcomeWindowController();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->windowTitle(), Localizer::localizedStringForKey(QStringLiteral("welcome.title")));
    EXPECT_EQ(welcome->lblTitle()->text(), welcome->windowTitle());
    EXPECT_EQ(welcome->lblFeatureTitle(3)->text(),
        Localizer::localizedStringForKey(QStringLiteral("welcome.feature4.title")));
    // The info label holds the localized string HTML-escaped inside other markup, so the check
    // escapes the string too and looks for it within the text.
    EXPECT_TRUE(welcome->lblFeatureInfo(0)->text().contains(
        Localizer::localizedStringForKey(QStringLiteral("welcome.feature1.info")).toHtmlEscaped()));
    EXPECT_EQ(welcome->btnGetStarted()->text(),
        Localizer::localizedStringForKey(QStringLiteral("welcome.btnGetStarted")));
    EXPECT_TRUE(welcome->btnCompleteFeatureList()->text().endsWith(QStringLiteral(" →")));

    // Shown again from the menu: the same window, its texts not set again.
    welcome->lblTitle()->setText(QStringLiteral("as first shown"));
    // The title was overwritten first, so a second run that set the texts again would have
    // replaced "as first shown".
    delegate->runWelcomeWindowModal();
    EXPECT_EQ(delegate->welcomeWindowController(), welcome);
    EXPECT_EQ(welcome->lblTitle()->text(), QStringLiteral("as first shown"));
    // One recorded run for each of the two calls.
    EXPECT_EQ(modalWindows.windows.size(), 2);
}

TEST_F(SecondaryWindows, EmptyLinkTextLeavesTheArrow)
{
    // With an empty link text in the table, the title keeps its separating space and the arrow: "
    // →".
    ScopedBundle bundle("\"welcome.linkCompleteFeatureList\" = \"\";\n", {});
    EXPECT_EQ(KVWelcomeWindowController::linkTitle(), QStringLiteral(" →"));
}

// The menu opens each window, whatever the flags say.
TEST_F(SecondaryWindows, MenuCommandsOpenTheWindows)
{
    // Both flags are set to true, so the commands below must open the windows regardless of them.
    defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
    defaults.setBool(QStringLiteral("watermarkQuickTourWasShown"), true);
    EXPECT_TRUE(delegate->mainMenu()->perform(KVMenuCommand::welcome));
    EXPECT_TRUE(delegate->mainMenu()->perform(KVMenuCommand::watermarkQuickTour));
    EXPECT_EQ(modalWindows.windows, (QStringList {"welcomeWindow", "watermarkQuickTourWindow"}));
    // The about window is checked by its visibility and not through the modal runner's list.
    EXPECT_TRUE(delegate->mainMenu()->perform(KVMenuCommand::showAbout));
    ASSERT_TRUE(delegate->aboutWindowController());
    EXPECT_TRUE(delegate->aboutWindowController()->isVisible());
}

// Every way of closing a modal window ends its run: the buttons, Escape and the close box.
TEST_F(SecondaryWindows, ModalRunEndsHoweverTheWindowCloses)
{
    // With the recording runner removed, the run below is a real modal loop that only the window's
    // own closing ends.
    KVModalWindowRunner::setCurrent(nullptr);
    RecordingURLOpener browser;
    KVWelcomeWindowController welcome;
    // The GIF path does not exist, so the tour has no animation; closing must work without one.
    KVWatermarkQuickTourWindowController tour(nullptr, dir.file(QStringLiteral("missing.gif")));
    // Each entry is a window and one way to close it. The feature-list button also hands its page
    // to the browser, and Ctrl+Q also requests a quit.
    const std::pair<QDialog *, std::function<void()>> closings[] = {
        {&welcome, [&] { welcome.close(); }},
        {&welcome, [&] { QTest::mouseClick(welcome.btnGetStarted(), Qt::LeftButton); }},
        {&welcome, [&] { QTest::keyClick(&welcome, Qt::Key_Escape); }},
        {&welcome, [&] { QTest::mouseClick(welcome.btnCompleteFeatureList(), Qt::LeftButton); }},
        {&tour, [&] { tour.close(); }},
        {&tour, [&] { QTest::mouseClick(tour.btnGotIt(), Qt::LeftButton); }},
        {&tour, [&] { QTest::keyClick(&tour, Qt::Key_Q, Qt::ControlModifier); }},
    };
    QSignalSpy quitRequests(&tour, &KVWatermarkQuickTourWindowController::quitRequested);
    int index = 0;
    for (const auto &[window, close] : closings) {
        SCOPED_TRACE(index++);
        bool closeRan = false;
        // The closing waits until the window is visible, which happens only once the modal run
        // below has started.
        const auto closing = testsupport::once([window] { return window->isVisible(); },
            [&] {
                close();
                closeRan = true;
            });
        // A window that failed to close would hold the test here; the guard closes it late.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, window, &QDialog::reject);
        guard.start(3000);
        KVModalWindowRunner::current().runModalForWindow(*window);
        EXPECT_TRUE(closeRan);
        // A guard still active means the window ended its run by its own closing, not by the 3000
        // ms reject.
        EXPECT_TRUE(guard.isActive());
        EXPECT_FALSE(window->isVisible());
    }
    // Of all the closings, only the feature-list button opens a page, so the list holds exactly
    // that address.
    EXPECT_EQ(browser.opened, QList<QUrl> {KVPageLinks::completeFeatureList()});
    // Ctrl+Q asks for the quit only once the tour has closed, so that its questions can show.
    EXPECT_TRUE(testsupport::waitUntil([&] { return quitRequests.size() == 1; }, 1000));
    // Puts the fixture's recording runner back for the rest of the fixture.
    KVModalWindowRunner::setCurrent(&modalWindows);
}

// The tour shows by itself once, the first time watermarks are turned on; the menu always shows it.
TEST_F(SecondaryWindows, QuickTourShowsItselfOnlyTheFirstTime)
{
    bool flagWrittenFirst = false;
    // The check inside onRun shows that the flag is saved before the tour shows.
    modalWindows.onRun = [&](QDialog &) {
        flagWrittenFirst = defaults.boolForKey(QStringLiteral("watermarkQuickTourWasShown"));
    };
    // The first call runs the tour and answers true. A repeat call, and a new delegate reading the
    // same defaults, both answer false, so one name is recorded.
    EXPECT_TRUE(delegate->showWatermarkQuickTourIfFirstTime());
    EXPECT_TRUE(flagWrittenFirst);
    EXPECT_FALSE(delegate->showWatermarkQuickTourIfFirstTime());
    makeDelegate();
    EXPECT_FALSE(delegate->showWatermarkQuickTourIfFirstTime());
    EXPECT_EQ(modalWindows.windows, QStringList {QStringLiteral("watermarkQuickTourWindow")});

    // The menu runs the tour regardless of the flag. Two more runs make 3, and the second run
    // reuses the first controller.
    delegate->menuItemActionWatermarkQuickTour();
    KVWatermarkQuickTourWindowController *tour = delegate->watermarkQuickTourController();
    delegate->menuItemActionWatermarkQuickTour();
    EXPECT_EQ(delegate->watermarkQuickTourController(), tour);
    EXPECT_EQ(modalWindows.windows.size(), 3);
    EXPECT_EQ(tour->lblTitle()->text(),
        Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.title")));
    EXPECT_EQ(
        tour->lblHint()->text(), Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.hint")));
    EXPECT_EQ(tour->btnGotIt()->text(),
        Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.btnTitle")));
    // The application's own animation, at 0.03 s a frame.
    ASSERT_TRUE(tour->tutorialAnimation());
    EXPECT_GT(tour->tutorialAnimation()->frames.size(), 1);
    // 30 ms is the 0.03 s a frame named above.
    EXPECT_EQ(tour->animatedView()->frameInterval(), 30);
}

TEST_F(SecondaryWindows, QuickTourPlaysFromTheStartAtEachShowing)
{
    // 50 frames at 30 ms each give the 1.5 s duration checked below.
    const QString path = dir.write(QStringLiteral("tour.gif"), animatedGif(50));
    KVWatermarkQuickTourWindowController tour(nullptr, path);
    ASSERT_TRUE(tour.tutorialAnimation());
    EXPECT_EQ(tour.tutorialAnimation()->frames.size(), 50);
    EXPECT_DOUBLE_EQ(tour.tutorialAnimation()->duration, 1.5);

    KVAnimationView *view = tour.animatedView();
    // Two showings check that closing resets the view, so the next showing starts again at frame
    // 0.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        // Called before the window shows, it loads the animation and sets the view to frame 0 with
        // the 30 ms interval.
        tour.animateTutorialIfNeeded();
        EXPECT_EQ(view->currentFrame(), 0);
        EXPECT_EQ(view->animation().frames.size(), 50);
        EXPECT_EQ(view->frameInterval(), 30);
        tour.show();
        // Reaching frame 3 proves the animation is running before the restart check below.
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->currentFrame() >= 3; }));
        tour.animateTutorialIfNeeded(); // becoming key again does not restart a running animation
        EXPECT_GE(view->currentFrame(), 3);
        tour.close();
        // Closing stops the view, takes the animation from it and empties the controller's frames.
        EXPECT_FALSE(view->hasAnimation());
        EXPECT_FALSE(view->isPlaying());
        EXPECT_TRUE(tour.tutorialAnimation()->frames.isEmpty()); // not held while closed
    }

    // Without its animation the window still works.
    KVWatermarkQuickTourWindowController bare(nullptr, dir.file(QStringLiteral("missing.gif")));
    // The missing file leaves no animation. Animating then does nothing, and the button still gets
    // its label.
    EXPECT_FALSE(bare.tutorialAnimation());
    bare.animateTutorialIfNeeded();
    EXPECT_FALSE(bare.animatedView()->hasAnimation());
    EXPECT_FALSE(bare.btnGotIt()->text().isEmpty());
}

TEST_F(SecondaryWindows, AboutWindowNamesVersionLibrariesAndCopyright)
{
    delegate->menuItemActionShowAbout();
    KVAboutWindowController *about = delegate->aboutWindowController();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->lblProductName()->text(), QStringLiteral("Korvane"));
    // The label fills "Version %1 (%2)" with the main bundle's short version and build number.
    EXPECT_EQ(about->lblVersion()->text(),
        QStringLiteral("Version %1 (%2)")
            .arg(platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").toString(),
                platform::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").toString()));
    // Each listed library and licence name must appear in the third-party label.
    for (const char *library :
        {"Qt", "libvips", "Exiv2", "libjpeg-turbo", "LGPL-2.1-or-later", "GPL-2.0-or-later"})
        EXPECT_TRUE(about->lblThirdPartyLibraries()->text().contains(QLatin1String(library))) << library;
    EXPECT_TRUE(about->lblCopyright()->text().startsWith(QStringLiteral("Copyright ©")));

    // Opened again: the same window, its link text once.
    about->hide();
    // Reopening after hide must show the same controller and must not add the acknowledgements
    // link a second time.
    delegate->menuItemActionShowAbout();
    EXPECT_EQ(delegate->aboutWindowController(), about);
    EXPECT_TRUE(about->isVisible());
    const QString link = Localizer::localizedStringForKey(QStringLiteral("about.thirdPartyLibs"));
    EXPECT_EQ(about->textViewThirdPartyLibs()->text().count(link), 1);
    EXPECT_TRUE(about->textViewThirdPartyLibs()->text().contains(KVPageLinks::thirdPartyLibs().toString()));
}

TEST_F(SecondaryWindows, AboutWindowFallsBackWhenTheBundleSaysLess)
{
    const struct
    {
        const char *name;
        QVariantMap info;
        QString productName;
        QString version;
    } cases[] = {
        {"nothing", {}, QStringLiteral("Korvane"), QString()},
        {"short version only", {{"CFBundleName", "Watermarker"}, {"CFBundleShortVersionString", "2.1"}},
            QStringLiteral("Watermarker"), QString()},
        {"name not a string", {{"CFBundleName", 7}, {"CFBundleVersion", "9"}}, QStringLiteral("Korvane"),
            QString()},
        {"both versions", {{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "210"}},
            QStringLiteral("Korvane"), QStringLiteral("v2.1 b210")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table gives about.version as "v%1$@ b%2$@", so 2.1 and 210 make "v2.1 b210". Each
        // case missing one of the two versions leaves the label empty, and a non-string name falls
        // back to the default product name.
        ScopedBundle bundle("\"about.version\" = \"v%1$@ b%2$@\";\n", c.info);
        KVAboutWindowController about;
        EXPECT_EQ(about.lblProductName()->text(), c.productName);
        EXPECT_EQ(about.lblVersion()->text(), c.version);
    }
}

// Help (F1), the home page, the welcome window's feature list and the about window's
// acknowledgements open their pages; when nothing opens one, an alert shows its address.
TEST_F(SecondaryWindows, LinksThatOpenNothingSaySoWithTheAddress)
{
    KVWelcomeWindowController welcome;
    delegate->menuItemActionShowAbout();
    QLabel *acknowledgements = delegate->aboutWindowController()->textViewThirdPartyLibs();
    // The about window must be exposed before the click on its label can reach the link. The main
    // window is shown so that it can take F1.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->aboutWindowController()));
    window().show();
    const struct
    {
        const char *name;
        QUrl address;
        std::function<void()> follow;
    } links[] = {
        {"Help, F1", KVPageLinks::help(),
            [&] {
                // F1 goes to the active window, so the key is sent only after activation is
                // confirmed.
                window().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
                QTest::keyClick(window().windowHandle(), Qt::Key_F1);
            }},
        {"Home Page", KVPageLinks::home(),
            [&] { delegate->mainMenu()->action(KVMenuCommand::openHomePage)->trigger(); }},
        {"feature list", KVPageLinks::completeFeatureList(),
            [&] {
                welcome.show();
                QTest::mouseClick(welcome.btnCompleteFeatureList(), Qt::LeftButton);
            }},
        {"acknowledgements", KVPageLinks::thirdPartyLibs(),
            [&] {
                // The click lands at the label's centre, which the test takes to be on the link.
                QTest::mouseClick(acknowledgements, Qt::LeftButton, {}, acknowledgements->rect().center());
            }},
    };
    // Each link is followed twice. When the browser opens it, no alert appears. When nothing opens
    // it, exactly one alert appears, and its info ends with the address in display form.
    for (const bool browserAnswers : {true, false}) {
        for (const auto &link : links) {
            SCOPED_TRACE(testing::Message() << link.name << (browserAnswers ? "" : ", no browser"));
            // The opener and the alert runner are made anew for each link, so each link's
            // recordings start empty.
            RecordingURLOpener browser(browserAnswers);
            ScriptedAlertRunner alerts;
            link.follow();
            EXPECT_EQ(browser.opened, QList<QUrl> {link.address});
            if (browserAnswers) {
                EXPECT_TRUE(alerts.requests.isEmpty());
                continue;
            }
            ASSERT_EQ(alerts.requests.size(), 1);
            EXPECT_EQ(alerts.requests[0].title,
                Localizer::localizedStringForKey(QStringLiteral("alert.cannotOpenPage.title")));
            EXPECT_TRUE(alerts.requests[0].info.endsWith(link.address.toDisplayString()));
        }
    }
}

// The strip hangs under the menu bar, above whichever screen shows.
TEST_F(SecondaryWindows, TitlebarAccessorySitsAboveTheScreens)
{
    KVTitlebarAccessoryViewController *accessory = window().titlebarAccessory();
    ASSERT_TRUE(accessory);
    window().resize(900, 600);
    window().show();
    for (KVViewTag tag : {KVViewTag::processing, KVViewTag::success, KVViewTag::editor}) {
        window().showViewWithTag(tag);
        // Whichever view is shown, the strip stays first in the main view's layout and the current
        // view second.
        EXPECT_EQ(window().mainView()->layout()->itemAt(0)->widget(), accessory);
        EXPECT_EQ(window().mainView()->layout()->itemAt(1)->widget(), window().currentView());
    }
    // Processing events lets the layout apply the 900-pixel width before the widths are compared.
    QApplication::processEvents();
    EXPECT_EQ(accessory->width(), window().mainView()->width());
    EXPECT_EQ(accessory->shadowView()->width(), accessory->width());
    EXPECT_EQ(accessory->shadowView()->height(), KVTitlebarAccessoryViewController::shadowHeight);
}

// Pictures of the windows under a light and a dark desktop palette, for a person to look at;
// taken only when KORVANE_SCREENSHOT_DIR names a folder.
TEST_F(SecondaryWindows, Screenshots)
{
    // An empty or unset variable skips the test, so ordinary runs write no files.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SCREENSHOT_DIR is not set";
    const QPalette desktop = QApplication::palette();
    const QPalette dark = testsupport::darkDesktopPalette();
    // The desktop palette is saved first so that the light pictures use it and the end of the test
    // can restore it for later tests.
    for (const auto &[name, palette] : {std::pair {"light", desktop}, std::pair {"dark", dark}}) {
        QApplication::setPalette(palette);
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(name));
        // Shows the window, gives it 200 ms to paint, grabs it and hides it again; the pictures
        // are saved under names such as "welcome-dark.png".
        auto save = [&](QWidget &window, const char *title) {
            window.show();
            QTest::qWait(200);
            window.grab().save(QDir(folder).filePath(QLatin1String(title) + suffix));
            window.hide();
        };
        KVWelcomeWindowController welcome;
        save(welcome, "welcome");
        KVAboutWindowController about;
        save(about, "about");
        KVWatermarkQuickTourWindowController tour;
        // The animation is started before the grab so that the tour picture includes it.
        tour.animateTutorialIfNeeded();
        save(tour, "quickTour");
        window().resize(900, 560);
        save(window(), "mainWindow");
    }
    QApplication::setPalette(desktop);
}
