/*
 * Tests the crash-report offer and the feedback form. `FeedbackReporter` writes a marker file in
 * `startSession` and removes it in `endSession`. A marker found at start means the last run
 * crashed: `reportIfCrash` then shows a `FeedbackForm` once, with the log lines written since the
 * time stored in the marker. The form's `reset` builds the sender choices from the EMAIL
 * environment variable, the stored sender and the bundle's information values. Sending saves the
 * report as a file in a folder and tells the user through the alert runner. `ScopedBundleInfo` and
 * the testsupport scoped helpers keep each case's environment from leaking into the next.
 */
#include "app/FeedbackReporter.h"

#include "ScriptedAlertRunner.h"
#include "app/FeedbackForm.h"
#include "platform/Bundle.h"
#include "platform/LogFile.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

/// The application's resources with extra information values, for the life of the object.
class ScopedBundleInfo
{
public:
    // Installs a test bundle rooted at the resource root with English as its only language,
    // carrying the given information values.
    explicit ScopedBundleInfo(const QVariantMap &info)
    {
        platform::Bundle::setMainForTesting(std::make_shared<platform::Bundle>(
            QStringLiteral(":/"), QStringList {QStringLiteral("en")}, info));
    }
    // Clears the test bundle again when the scope ends.
    ~ScopedBundleInfo() { platform::Bundle::setMainForTesting(nullptr); }
};

} // namespace

// A run that left its marker behind crashed: the next start offers the report once, with the log
// written since that run started.
TEST(FeedbackReporter, MarkerLeftBehindOffersACrashReportOnce)
{
    testsupport::TempDir dir;
    platform::UserDefaults defaults {QString()};
    const QString marker = dir.file(QStringLiteral("Korvane.running"));
    // The crashed run is taken to have started 60 seconds ago. The log holds one line from an hour
    // before that start and one from 5 seconds after, so a report limited to that run shows only
    // the second line.
    const QDateTime crashedStart = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QString log = dir.write(QStringLiteral("Korvane.log"),
        platform::logFile::formatLine(crashedStart.addSecs(-3600), 1, 1, QStringLiteral("older run"))
            + platform::logFile::formatLine(crashedStart.addSecs(5), 2, 2, QStringLiteral("crashed run")));

    {
        // A clean run writes its marker at start and removes it at end, leaving no crash to
        // report.
        FeedbackReporter clean(defaults, marker, log, dir.path());
        clean.startSession();
        EXPECT_FALSE(clean.previousRunCrashed());
        EXPECT_TRUE(QFileInfo::exists(marker));
        clean.endSession();
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_FALSE(clean.reportIfCrash());
    }

    // Leaves a marker behind with the crashed run's start time in ISO form with milliseconds, as a
    // run that never reached `endSession` would.
    dir.write(QStringLiteral("Korvane.running"), crashedStart.toString(Qt::ISODateWithMs).toUtf8());
    FeedbackReporter reporter(defaults, marker, log, dir.path());
    reporter.startSession();
    EXPECT_TRUE(reporter.previousRunCrashed());
    EXPECT_TRUE(reporter.reportIfCrash());
    FeedbackForm *form = reporter.form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->sendButton()->isEnabled());
    EXPECT_FALSE(form->headingField()->text().isEmpty());
    const QString report = form->composeReport();
    EXPECT_TRUE(report.contains(QStringLiteral("crashed run")));
    EXPECT_FALSE(report.contains(QStringLiteral("older run")));
    form->hide();
    // Once the form has been shown, the same reporter does not offer the report again.
    EXPECT_FALSE(reporter.reportIfCrash());
    // `startSession` wrote this run's own marker, which stays until `endSession`.
    EXPECT_TRUE(QFileInfo::exists(marker)); // this run's own marker
}

// Each case sets the EMAIL variable, a stored sender (a null string stores nothing) and bundle
// information values. It then checks how many sender choices `reset` lists and which one it
// selects. "Anonymous" is always the first choice and the EMAIL address the second. With neither
// variable nor stored sender, nothing is selected. A stored "Anonymous" selects 0, and a variable
// alone selects 0. The first-email default selects 1, a stored sender equal to the variable
// selects 1, and a different stored sender selects 0. Making details optional shows the
// send-details checkbox and hides the details label.
TEST(FeedbackReporter, ResetFillsTheSenderAndDetailsByTheRules)
{
    struct Case
    {
        const char *email;
        QString storedSender;
        QVariantMap info;
        int items;
        int selected;
        bool checkboxShown;
    };
    const QString address = QStringLiteral("ada@example.org");
    const QVariantMap firstEmail {
        {QStringLiteral("FRFeedbackReporter.defaultSender"), QStringLiteral("firstEmail")}};
    const QVariantMap optional {
        {QStringLiteral("FRFeedbackReporter.sendDetailsIsOptional"), QStringLiteral("YES")}};
    const Case cases[] = {
        {"", QString(), {}, 1, -1, false},
        {"", QStringLiteral("Anonymous"), {}, 1, 0, false},
        {"ada@example.org", QString(), {}, 2, 0, false},
        {"ada@example.org", QString(), firstEmail, 2, 1, false},
        {"ada@example.org", address, {}, 2, 1, false},
        {"ada@example.org", QStringLiteral("someone@else.org"), optional, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.email) + " " + c.storedSender.toStdString());
        testsupport::ScopedEnv email("EMAIL", c.email);
        ScopedBundleInfo bundle(c.info);
        platform::UserDefaults defaults {QString()};
        // `isNull` tells a case with no stored sender from one with a stored value.
        if (!c.storedSender.isNull())
            defaults.setString(FeedbackForm::senderKey(), c.storedSender);
        testsupport::TempDir dir;
        FeedbackForm form(defaults, dir.path());
        // Leftover text and an opened details view check that `reset` clears both.
        form.messageView()->setPlainText(QStringLiteral("left over"));
        form.detailsButton()->setChecked(true);
        form.reset();

        EXPECT_EQ(form.emailBox()->count(), c.items);
        EXPECT_EQ(form.emailBox()->itemText(0), QStringLiteral("Anonymous"));
        EXPECT_EQ(form.emailBox()->currentIndex(), c.selected);
        EXPECT_TRUE(form.messageView()->toPlainText().isEmpty());
        EXPECT_FALSE(form.detailsButton()->isChecked());
        EXPECT_TRUE(form.detailsView()->isHidden());
        EXPECT_FALSE(form.indicator()->isHidden());
        EXPECT_FALSE(form.sendButton()->isEnabled());
        EXPECT_EQ(form.sendDetailsCheckbox()->text(), QStringLiteral("Send details"));
        EXPECT_TRUE(form.sendDetailsCheckbox()->isChecked());
        EXPECT_EQ(!form.sendDetailsCheckbox()->isHidden(), c.checkboxShown);
        EXPECT_EQ(form.detailsLabel()->isHidden(), c.checkboxShown);
    }
}

// Saving writes the report as a file and says where; a folder that cannot be written keeps the form
// open with the user's text, and nothing claims the report was saved.
TEST(FeedbackReporter, SaveWritesTheReportOrKeepsTheForm)
{
    // Saving writes the report as a file and says where. A folder that cannot be written keeps the
    // form open with the user's text, and nothing claims the report was saved.
    testsupport::TempDir dir;
    ScopedBundleInfo bundle(
        {{QStringLiteral("FRFeedbackReporter.sendDetailsIsOptional"), QStringLiteral("YES")}});
    platform::UserDefaults defaults {QString()};
    testsupport::ScopedEnv email("EMAIL", "ada@example.org");

    // A regular file stands where the folder should be, so writing a report into it fails.
    const QString blocked = dir.write(QStringLiteral("not-a-folder"), "x");
    FeedbackForm failing(defaults, blocked);
    failing.prepare(FeedbackForm::Kind::feedback, QStringLiteral("log line\n"));
    failing.show();
    failing.messageView()->setPlainText(QStringLiteral("It froze."));
    {
        // The runner is scoped to the click, so only the alert this send raises is counted.
        ScriptedAlertRunner runner;
        failing.sendButton()->click();
        ASSERT_EQ(runner.requests.size(), 1);
        EXPECT_EQ(runner.requests[0].style, KVAlertStyle::critical);
    }
    // After the failed save the form stays open with the message kept, and the sender is not
    // stored.
    EXPECT_TRUE(failing.isVisible());
    EXPECT_EQ(failing.messageView()->toPlainText(), QStringLiteral("It froze."));
    EXPECT_TRUE(defaults.stringForKey(FeedbackForm::senderKey()).isNull());

    // The reports folder does not exist yet; the successful save is expected to create it.
    const QString folder = dir.file(QStringLiteral("reports"));
    FeedbackForm form(defaults, folder);
    form.prepare(FeedbackForm::Kind::feedback, QStringLiteral("log line\n"));
    form.show();
    form.messageView()->setPlainText(QStringLiteral("It froze."));
    // Index 1 is the address from the EMAIL variable; index 0 is "Anonymous".
    form.emailBox()->setCurrentIndex(1);
    // With the send-details box unchecked the log is left out of the report; it is checked again
    // before saving.
    form.sendDetailsCheckbox()->setChecked(false);
    EXPECT_FALSE(form.composeReport().contains(QStringLiteral("log line")));
    form.sendDetailsCheckbox()->setChecked(true);
    {
        ScriptedAlertRunner runner;
        form.sendButton()->click();
        ASSERT_EQ(runner.requests.size(), 1);
        EXPECT_EQ(runner.requests[0].style, KVAlertStyle::informational);
    }
    // The successful save hides the form and stores the chosen sender. It leaves exactly one file
    // holding the message, the From line and the log.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(defaults.stringForKey(FeedbackForm::senderKey()), QStringLiteral("ada@example.org"));
    const QStringList reports = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QByteArray saved = testsupport::readFile(QDir(folder).filePath(reports.first()));
    EXPECT_TRUE(saved.contains("It froze."));
    EXPECT_TRUE(saved.contains("From: ada@example.org"));
    EXPECT_TRUE(saved.contains("log line"));
    EXPECT_TRUE(saved.contains("Qt: "));
}
