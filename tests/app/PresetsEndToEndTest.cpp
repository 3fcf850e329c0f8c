#include "AppDelegateFixture.h"

#include "app/Alerts.h"
#include "app/KVPresetWindowController.h"
#include "app/KVPresetsPopUpController.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVPresetPopUpButton.h"
#include "controls/KVTextField.h"
#include "model/Localizer.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QString screenshotFolder()
{
    return qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
}

void screenshot(QWidget *widget, const QString &name)
{
    if (!screenshotFolder().isEmpty())
        widget->grab().save(QDir(screenshotFolder()).filePath(name));
}

/// Answers every alert with the real message box, shown and answered by a key press, so that the
/// question can be photographed as the user sees it.
class KeyAnsweringAlertRunner : public AlertRunner
{
public:
    explicit KeyAnsweringAlertRunner(QList<std::pair<QString, Qt::Key>> answers)
        : m_answers(std::move(answers))
    {
        AlertRunner::setCurrent(this);
    }
    ~KeyAnsweringAlertRunner() override { AlertRunner::setCurrent(nullptr); }

    AlertAnswer run(const AlertRequest &request) override
    {
        titles << request.title;
        const auto [name, key] = m_answers.value(titles.size() - 1, {QString(), Qt::Key_Escape});
        std::unique_ptr<QMessageBox> box = MessageBoxAlertRunner::makeMessageBox(request);
        QTimer::singleShot(0, box.get(), [&box, name = name, key = key] {
            screenshot(box.get(), name);
            QTest::keyClick(box.get(), key);
        });
        box->exec();
        return MessageBoxAlertRunner::answerOf(*box);
    }

    QStringList titles;

private:
    QList<std::pair<QString, Qt::Key>> m_answers;
};

/// Runs the launch as the application does, from its running event loop, with the real message
/// boxes; `onBox` gets each box once it shows. Returns when the launch is over and the loop has
/// ended.
void launchInTheEventLoop(AppDelegate &delegate, const std::function<void(QMessageBox &)> &onBox)
{
    QPointer<QMessageBox> handled;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box != handled) {
            handled = box;
            onBox(*box);
        }
    });
    watcher.start(5);
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

QStringList storedKeys(const AppDelegate &delegate)
{
    const std::optional<QVariant> root =
        platform::PropertyList::readFile(delegate.presetStore().storeFilePath().value());
    return root ? root->toMap().keys() : QStringList();
}

} // namespace

class PresetsEndToEnd : public AppDelegateFixture
{
protected:
    static QVariantMap storedPreset(const char *name, const char *savePath)
    {
        return QVariantMap {{"name", QString::fromLatin1(name)}, {"creationDate", 1000.0},
            {"savePath", QString::fromLatin1(savePath)}};
    }

    /// Puts `bytes` where the store is read at launch, for a user who has launched before.
    void writeStore(const QByteArray &bytes)
    {
        const QString store = delegate->presetStore().storeFilePath().value();
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), true);
        defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
        defaults.setBool(QStringLiteral("SendStatistics"), false);
    }

    /// Launches in the event loop, answering each alert with Return; the alerts' texts, each title
    /// and information on two lines.
    QStringList launchAnsweringAlerts(const QString &screenshotName)
    {
        QStringList alerts;
        launchInTheEventLoop(*delegate, [&](QMessageBox &box) {
            alerts << box.text() + u'\n' + box.informativeText();
            screenshot(&box, screenshotName);
            QTest::keyClick(&box, Qt::Key_Return);
        });
        return alerts;
    }
};

TEST_F(PresetsEndToEnd, PresetsFromAFirstLaunchWithEarlierPresetsToAQuitWithUnsavedChanges)
{
    // An earlier generation's presets, and a first launch.
    const QString oldFolder = platform::StandardPaths::oldApplicationSupportFolder().value();
    QDir().mkpath(oldFolder);
    const QVariantMap old = {{"default preset", QVariantMap {{"presetSaveDateKey", 1000.0}}},
        {"Holiday",
            QVariantMap {{"addWatermarkKey", true}, {"watermarkTextKey", "© Holiday"}, {"opacityKey", 80},
                {"resizeKey", true}, {"resizeUnitIndexKey", 0}, {"resizeWidthKey", "1600"},
                {"formatTypeKey", 1}, {"presetSaveDateKey", 2000.0}}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(old, oldFolder + "/presets.plist"));
    QFile::remove(platform::StandardPaths::applicationSupportFolder().value() + "/presets.plist");
    defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), false);
    defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
    defaults.setBool(QStringLiteral("dontAskAgainDiscardPresetChangesBeforeQuitting"), false);

    KVPresetPopUpButton popUp;
    delegate->presetsPopUp().setButton(&popUp);
    {
        KeyAnsweringAlertRunner alerts({{QStringLiteral("presets-offer.png"), Qt::Key_Return}});
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        ASSERT_EQ(alerts.titles.size(), 1);
    }
    const QVariantMap stored =
        platform::PropertyList::readFile(delegate->presetStore().storeFilePath().value()).value().toMap();
    EXPECT_EQ(stored.keys(), QStringList({"Holiday", "default"}));

    // The imported preset is chosen in the pop-up and applied.
    ASSERT_EQ(popUp.count(), 2);
    popUp.setCurrentIndex(popUp.findText(QStringLiteral("Holiday")));
    Q_EMIT popUp.activated(popUp.currentIndex());
    EXPECT_EQ(delegate->presetStore().currentPresetKey(), QStringLiteral("Holiday"));
    ASSERT_EQ(delegate->settings().watermarks.size(), 1);
    EXPECT_EQ(delegate->settings().watermarks[0]->text(), QStringLiteral("© Holiday"));
    EXPECT_EQ(delegate->settings().resizeSettings.width, 1600);
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());

    // Save As under a new name through the sheet.
    delegate->settings().formatSettings.quality = 70;
    delegate->presetChanged();
    KVPresetWindowController *sheet = delegate->presetWindowController();
    const auto answer = testsupport::once([sheet] { return sheet->isVisible(); },
        [sheet] {
            QTest::keyClicks(sheet->textFieldPresetName(), QStringLiteral("Holiday for the web"));
            screenshot(sheet, QStringLiteral("presets-name-sheet.png"));
            QTest::mouseClick(sheet->btnOK(), Qt::LeftButton);
        });
    EXPECT_EQ(delegate->saveCurrentPresetAs(), 1);
    EXPECT_EQ(delegate->presetStore().currentPresetKey(), QStringLiteral("Holiday for the web"));
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Holiday for the web"));

    // An edit, then a quit that answers the question with Save.
    delegate->settings().formatSettings.quality = 60;
    delegate->presetChanged();
    EXPECT_TRUE(popUp.isItalic());
    {
        KeyAnsweringAlertRunner alerts({{QStringLiteral("presets-quit-question.png"), Qt::Key_Return}});
        EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::terminateNow);
        ASSERT_EQ(alerts.titles.size(), 1);
        EXPECT_TRUE(alerts.titles[0].contains(QStringLiteral("Holiday for the web")));
    }
    const QVariantMap saved =
        platform::PropertyList::readFile(delegate->presetStore().storeFilePath().value())
            .value()
            .toMap()
            .value(QStringLiteral("Holiday for the web"))
            .toMap();
    EXPECT_EQ(saved.value("format").toMap().value("quality").toInt(), 60);
    QFile::remove(oldFolder + "/presets.plist");
}

// Pictures of the name sheet and the preset pop-up under a light and a dark desktop palette, for
// a person to look at (run once more with QT_SCALE_FACTOR=2); only when KORVANE_SCREENSHOT_DIR
// names a folder.
TEST_F(PresetsEndToEnd, Screenshots)
{
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "KORVANE_SCREENSHOT_DIR is not set";
    QFile::remove(delegate->presetStore().storeFilePath().value());
    delegate->presetStore().loadPresets();
    for (const char *name : {"Web", "Print with a rather long name that does not fit", "Holiday"})
        delegate->presetStore().savePresetWithTitle(QString::fromLatin1(name));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QPalette desktop = QApplication::palette();
    const QPalette dark = testsupport::darkDesktopPalette();
    for (const auto &[look, palette] : {std::pair {"light", desktop}, std::pair {"dark", dark}}) {
        QApplication::setPalette(palette);
        const QString suffix = QStringLiteral("-%1-%2x.png").arg(QLatin1String(look), scale);

        KVPresetWindowController *sheet = delegate->presetWindowController();
        sheet->prepareForNewName();
        sheet->show();
        QTest::qWait(150);
        screenshot(sheet, QStringLiteral("presets-sheet-empty") + suffix);
        QTest::keyClicks(sheet->textFieldPresetName(), QStringLiteral("Holiday for the web"));
        QTest::qWait(50);
        screenshot(sheet, QStringLiteral("presets-sheet-name") + suffix);
        sheet->hide();

        // The pop-up on the dark bar it sits on, edited (italic), then open.
        QWidget bar;
        bar.setAutoFillBackground(true);
        QPalette barPalette = bar.palette();
        barPalette.setColor(QPalette::Window, QColor(38, 38, 38));
        bar.setPalette(barPalette);
        bar.resize(260, 40);
        KVPresetPopUpButton popUp(&bar);
        popUp.setGeometry(10, 8, 240, 24);
        delegate->presetsPopUp().setButton(&popUp);
        delegate->presetChanged();
        bar.show();
        QTest::qWait(100);
        screenshot(&bar, QStringLiteral("presets-popup") + suffix);
        popUp.showPopup();
        QTest::qWait(200);
        if (QWidget *list = popUp.view()->window())
            screenshot(list, QStringLiteral("presets-popup-open") + suffix);
        popUp.hidePopup();
        delegate->presetsPopUp().setButton(nullptr);
        delegate->presetStore().setHasUnsavedPresetChanges(false);
    }
    QApplication::setPalette(desktop);
}

// The application ending while the first launch's import question shows (a logout, a polite
// kill, or a crash) leaves the question unanswered: it comes again at the next launch, and once
// answered never again.
TEST_F(PresetsEndToEnd, TheImportQuestionComesBackUntilItIsAnswered)
{
    const QString oldFolder = platform::StandardPaths::oldApplicationSupportFolder().value();
    QDir().mkpath(oldFolder);
    const QVariantMap old = {{"default preset", QVariantMap {{"presetSaveDateKey", 1000.0}}},
        {"Holiday", QVariantMap {{"formatTypeKey", 1}, {"presetSaveDateKey", 2000.0}}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(old, oldFolder + "/presets.plist"));
    QFile::remove(delegate->presetStore().storeFilePath().value());
    defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), false);
    defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
    defaults.setBool(QStringLiteral("SendStatistics"), false);
    const auto answeredOnDisk = [this] {
        const std::optional<QVariant> stored =
            platform::PropertyList::readFile(dir.file(QStringLiteral("Korvane.plist")));
        return stored && stored->toMap().value(QStringLiteral("KVHasLaunchedBefore")).toBool();
    };

    int asked = 0;
    launchInTheEventLoop(*delegate, [&](QMessageBox &) {
        ++asked;
        EXPECT_FALSE(answeredOnDisk()); // the process ending now, in any way, leaves it unanswered
        QCoreApplication::exit(0); // what a logout or a polite kill does
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("KVHasLaunchedBefore")));
    EXPECT_FALSE(storedKeys(*delegate).contains(QStringLiteral("Holiday")));

    makeDelegate();
    launchInTheEventLoop(*delegate, [&](QMessageBox &box) {
        ++asked;
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(storedKeys(*delegate).contains(QStringLiteral("Holiday")));
    EXPECT_TRUE(answeredOnDisk());

    makeDelegate();
    launchInTheEventLoop(*delegate, [&](QMessageBox &box) {
        ++asked;
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(asked, 2);
    QFile::remove(oldFolder + "/presets.plist");
}

// A damaged store: the window opens on the presets that could still be read, an alert tells what
// happened and where the copy of the file is, and the file is written over only after a change.
TEST_F(PresetsEndToEnd, ADamagedStoreIsToldInTheWindowAndKeptUntilAChange)
{
    const QString store = delegate->presetStore().storeFilePath().value();
    const QString folder = QFileInfo(store).absolutePath();
    QByteArray bytes = platform::PropertyList::toXml(
        QVariantMap {{"Good", storedPreset("Good", "/x")}, {"Hurt", storedPreset("Hurt", "/y")},
            {"Later", storedPreset("Later", "/z")}})
                           .value();
    bytes.replace("<string>/y<", "<string>/\xff<"); // one bad byte inside one preset
    ASSERT_NO_FATAL_FAILURE(writeStore(bytes));

    KVPresetPopUpButton popUp;
    delegate->presetsPopUp().setButton(&popUp);
    const QStringList alerts = launchAnsweringAlerts(QStringLiteral("presets-damaged.png"));
    const QStringList copies = QDir(folder).entryList({QStringLiteral("presets.plist.unreadable-*")});
    ASSERT_EQ(copies.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(
        alerts[0].startsWith(Localizer::localizedStringForKey(QStringLiteral("alert.presetsDamaged.title"))));
    EXPECT_TRUE(alerts[0].contains(QDir(folder).filePath(copies[0]))) << alerts[0].toStdString();
    EXPECT_EQ(popUp.count(), 3);
    EXPECT_GE(popUp.findText(QStringLiteral("Good")), 0);
    EXPECT_GE(popUp.findText(QStringLiteral("Later")), 0);
    EXPECT_EQ(testsupport::readFile(store), bytes);

    delegate->presetStore().savePresetWithTitle(QStringLiteral("New"));
    EXPECT_EQ(storedKeys(*delegate), QStringList({"Good", "Later", "New", "default"}));
    delegate->presetsPopUp().setButton(nullptr);
    QFile::remove(QDir(folder).filePath(copies[0]));
    QFile::remove(store);
}

// Two presets stored under one name: the window opens with both, the later under a free name, and
// the alert says so beside where the copy of the file is.
TEST_F(PresetsEndToEnd, TwoPresetsUnderOneNameAreBothKeptAndToldInTheWindow)
{
    const QString store = delegate->presetStore().storeFilePath().value();
    const QString folder = QFileInfo(store).absolutePath();
    const QByteArray bytes =
        platform::PropertyList::toXml(QVariantMap {{"Studio", storedPreset("Studio", "/first")},
                                          {"Travel", storedPreset("Studio", "/second")}})
            .value()
            .replace("<key>Travel</key>", "<key>Studio</key>");
    ASSERT_NO_FATAL_FAILURE(writeStore(bytes));

    KVPresetPopUpButton popUp;
    delegate->presetsPopUp().setButton(&popUp);
    const QStringList alerts = launchAnsweringAlerts(QStringLiteral("presets-named-twice.png"));
    const QStringList copies = QDir(folder).entryList({QStringLiteral("presets.plist.unreadable-*")});
    ASSERT_EQ(copies.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(
        alerts[0].startsWith(Localizer::localizedStringForKey(QStringLiteral("alert.presetsDamaged.title"))));
    EXPECT_TRUE(alerts[0].contains(QDir(folder).filePath(copies[0]))) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("“Studio 2”"))) << alerts[0].toStdString();
    EXPECT_GE(popUp.findText(QStringLiteral("Studio")), 0);
    EXPECT_GE(popUp.findText(QStringLiteral("Studio 2")), 0);
    const QMap<QString, QVariantMap> &presets = delegate->presetStore().presetsDictionary();
    EXPECT_EQ(
        presets.value(QStringLiteral("Studio")).value(QStringLiteral("savePath")), QStringLiteral("/first"));
    EXPECT_EQ(presets.value(QStringLiteral("Studio 2")).value(QStringLiteral("savePath")),
        QStringLiteral("/second"));
    EXPECT_EQ(testsupport::readFile(store), bytes);

    delegate->presetStore().savePresetWithTitle(QStringLiteral("New"));
    EXPECT_EQ(storedKeys(*delegate), QStringList({"New", "Studio", "Studio 2", "default"}));
    delegate->presetsPopUp().setButton(nullptr);
    QFile::remove(QDir(folder).filePath(copies[0]));
    QFile::remove(store);
}
