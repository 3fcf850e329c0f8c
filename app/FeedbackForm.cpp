/*
 * Builds the dialog for a crash report or feedback and turns what it holds into a text file in a
 * report folder. The constructor lays out the widgets and calls reset, which empties them, leaves
 * Save Report disabled and starts the busy indicator; prepare then loads the heading, system
 * description and log excerpt and enables saving. Save Report runs send, which writes the file
 * through saveReport and composeReport, remembers the sender in the user defaults and closes the
 * dialog only when the write succeeded. Two bundle info values decide the default sender and
 * whether sending details is optional.
 */
#include "app/FeedbackForm.h"

#include "app/Alerts.h"
#include "model/Localizer.h"
#include "platform/AddressBook.h"
#include "platform/Bundle.h"
#include "platform/StringFormat.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form's texts have a string table of their own.
const QString formTable = QStringLiteral("FeedbackReporter");

// A bundle info value read as a string; the callers compare it with fixed words and otherwise take
// the default.
QString infoValue(const char *key)
{
    return platform::Bundle::main().objectForInfoDictionaryKey(QString::fromUtf8(key)).toString();
}

} // namespace

FeedbackForm::FeedbackForm(platform::UserDefaults &defaults, const QString &reportFolder, QWidget *parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_reportFolder(reportFolder)
    , m_emailBox(new QComboBox(this))
    , m_headingField(new QLabel(this))
    , m_messageView(new QPlainTextEdit(this))
    , m_detailsButton(new QToolButton(this))
    , m_detailsView(new QPlainTextEdit(this))
    , m_indicator(new QProgressBar(this))
    , m_sendButton(new QPushButton(this))
    , m_sendDetailsCheckbox(new QCheckBox(this))
    , m_detailsLabel(new QLabel(this))
{
    setWindowTitle(text("feedback.windowTitle", formTable));
    m_emailBox->setEditable(true);
    m_headingField->setWordWrap(true);
    QFont headingFont = m_headingField->font();
    headingFont.setBold(true);
    m_headingField->setFont(headingFont);
    m_messageView->setPlaceholderText(text("feedback.messagePlaceholder", formTable));
    m_detailsButton->setCheckable(true);
    m_detailsButton->setText(text("feedback.details", formTable));
    m_detailsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsButton->setArrowType(Qt::RightArrow);
    m_detailsView->setReadOnly(true);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setMaximumWidth(80);
    m_sendButton->setText(text("feedback.saveReport", formTable));
    m_sendButton->setDefault(true);
    m_detailsLabel->setText(text("feedback.detailsIncluded", formTable));
    auto *cancelButton = new QPushButton(text("feedback.cancel", formTable), this);

    auto *sender = new QFormLayout;
    sender->addRow(text("feedback.email", formTable), m_emailBox);
    auto *detailsRow = new QHBoxLayout;
    detailsRow->addWidget(m_detailsButton);
    detailsRow->addStretch(1);
    detailsRow->addWidget(m_sendDetailsCheckbox);
    detailsRow->addWidget(m_detailsLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_indicator);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_sendButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_headingField);
    layout->addWidget(m_messageView, 1);
    layout->addLayout(sender);
    layout->addLayout(detailsRow);
    layout->addWidget(m_detailsView, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_detailsButton, &QToolButton::toggled, this, &FeedbackForm::showDetails);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sendButton, &QPushButton::clicked, this, &FeedbackForm::send);
    reset();
}

void FeedbackForm::reset()
{
    // The sender: anonymous first, then the user's own addresses.
    m_emailBox->clear();
    m_emailBox->addItem(text("anonymous", formTable));
    m_emailBox->addItems(platform::AddressBook::ownEmailAddresses());
    // The remembered sender is reselected only on an exact match. Otherwise, with at least one own
    // address, the info value firstEmail selects index 1, the first address after anonymous, and
    // anything else anonymous; with no address only anonymous is listed, index -1 leaves the box
    // showing empty text, and composeReport then writes anonymous.
    const int stored = m_emailBox->findText(m_defaults.stringForKey(senderKey()), Qt::MatchExactly);
    if (stored >= 0)
        m_emailBox->setCurrentIndex(stored);
    else if (m_emailBox->count() > 1)
        m_emailBox->setCurrentIndex(infoValue("FRFeedbackReporter.defaultSender") == u"firstEmail" ? 1 : 0);
    else
        m_emailBox->setCurrentIndex(-1);

    m_headingField->clear();
    m_messageView->clear();
    m_detailsView->clear();
    m_logExcerpt.clear();
    m_detailsButton->setChecked(false);
    // Called directly because setChecked(false) emits toggled only when the button was checked.
    showDetails(false);

    // Until prepare runs, the indicator spins and saving stays disabled.
    m_indicator->show();
    m_sendButton->setEnabled(false);

    m_sendDetailsCheckbox->setText(text("Send details", formTable));
    m_sendDetailsCheckbox->setChecked(true);
    // Details are optional only when the info value is exactly YES; then the checkbox, starting
    // checked, is shown in place of the label saying details are included.
    m_detailsAreOptional = infoValue("FRFeedbackReporter.sendDetailsIsOptional") == u"YES";
    m_detailsLabel->setVisible(!m_detailsAreOptional);
    m_sendDetailsCheckbox->setVisible(m_detailsAreOptional);
}

void FeedbackForm::prepare(Kind kind, const QString &logExcerpt)
{
    // Reset first, so nothing of an earlier report remains; the indicator is hidden and saving
    // enabled only once the data are in.
    reset();
    m_kind = kind;
    m_logExcerpt = logExcerpt;
    m_headingField->setText(
        text(kind == Kind::crash ? "feedback.crashHeading" : "feedback.feedbackHeading", formTable));
    m_detailsView->setPlainText(systemDescription());
    m_indicator->hide();
    m_sendButton->setEnabled(true);
}

void FeedbackForm::showDetails(bool show)
{
    m_detailsView->setVisible(show);
    m_detailsButton->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
}

bool FeedbackForm::sendsDetails() const
{
    // When details are not optional they are always sent, whatever the hidden checkbox says.
    return !m_detailsAreOptional || m_sendDetailsCheckbox->isChecked();
}

QString FeedbackForm::systemDescription()
{
    const platform::Bundle &bundle = platform::Bundle::main();
    QStringList lines;
    lines << QStringLiteral("Korvane %1 (%2)")
                 .arg(bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                          .toString(),
                     bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString());
    lines << QStringLiteral("System: %1").arg(QSysInfo::prettyProductName());
    lines << QStringLiteral("Kernel: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    lines << QStringLiteral("Architecture: %1").arg(QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("Locale: %1").arg(QLocale().name());
    return lines.join(u'\n');
}

QString FeedbackForm::composeReport() const
{
    // The report has a header, the comments, and then, only when details are sent, the system
    // description and the log excerpt; an empty sender is written as anonymous.
    const QString sender = m_emailBox->currentText().trimmed();
    QString report;
    report += QStringLiteral("Korvane %1 report\n")
                  .arg(m_kind == Kind::crash ? QStringLiteral("crash") : QStringLiteral("feedback"));
    report += QStringLiteral("Date: %1\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    report += QStringLiteral("From: %1\n\n").arg(sender.isEmpty() ? text("anonymous", formTable) : sender);
    report += QStringLiteral("Comments:\n%1\n").arg(m_messageView->toPlainText());
    if (sendsDetails()) {
        report += QStringLiteral("\nDetails:\n%1\n").arg(m_detailsView->toPlainText());
        report += QStringLiteral("\nLog:\n%1").arg(m_logExcerpt);
    }
    return report;
}

QString FeedbackForm::saveReport()
{
    // Returns an empty path when no folder is set or it cannot be created; mkpath also succeeds
    // when the folder already exists.
    if (m_reportFolder.isEmpty() || !QDir().mkpath(m_reportFolder))
        return {};
    // The stamp is UTC to the second; a second report in the same second gets -2 before .txt, a
    // third -3.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(m_reportFolder).filePath(QStringLiteral("Korvane-report-%1.txt").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(m_reportFolder).filePath(QStringLiteral("Korvane-report-%1-%2.txt").arg(stamp).arg(n));
    // QSaveFile writes to a temporary file and commit puts it in place, so a failed or short write
    // leaves no partial report.
    QSaveFile file(path);
    const QByteArray bytes = composeReport().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

void FeedbackForm::send()
{
    const QString path = saveReport();
    // On failure the alert names the folder.
    if (path.isEmpty()) {
        runAlert(text("feedback.saveFailed.title", formTable),
            platform::formatString(text("feedback.saveFailed.info", formTable), {m_reportFolder}),
            KVAlertStyle::critical);
        return; // the form stays open with everything the user wrote
    }
    // The sender is remembered only after a successful save, trimmed as written, so reset
    // reselects it next time; choosing anonymous stores that label, which findText also matches.
    m_defaults.setString(senderKey(), m_emailBox->currentText().trimmed());
    runAlert(text("feedback.saved.title", formTable),
        platform::formatString(text("feedback.saved.info", formTable), {path}), KVAlertStyle::informational);
    accept();
}
