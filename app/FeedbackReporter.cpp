/*
 * Notices that the previous run ended without cleanup by a marker file beside the log, and opens
 * the report form with the matching log excerpt. startSession belongs at launch: it reads any
 * marker left behind, then writes this run's start time into a new one; endSession deletes the
 * marker at a normal exit. reportIfCrash and reportFeedback both go through showForm, which reuses
 * a single form and picks the excerpt by a start time one second before the session start.
 */
#include "app/FeedbackReporter.h"

#include "app/FeedbackForm.h"
#include "platform/LogFile.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Without a stamp in the marker, the log of the last day is what belongs to the crashed run.
constexpr qint64 fallbackExcerptSeconds = 24 * 60 * 60;

} // namespace

FeedbackReporter &FeedbackReporter::shared()
{
    // Built once on first use; without a log path the marker path and report folder stay empty,
    // which turns off session marking.
    static FeedbackReporter reporter([]() -> FeedbackReporter {
        const QString logPath = platform::StandardPaths::logFilePath().value_or(QString());
        const QString folder = logPath.isEmpty() ? QString() : QFileInfo(logPath).absolutePath();
        return {platform::UserDefaults::standard(),
            folder.isEmpty() ? QString() : folder + QStringLiteral("/Korvane.running"), logPath, folder};
    }());
    return reporter;
}

FeedbackReporter::FeedbackReporter(platform::UserDefaults &defaults, const QString &markerPath,
    const QString &logPath, const QString &reportFolder)
    : m_defaults(defaults)
    , m_markerPath(markerPath)
    , m_logPath(logPath)
    , m_reportFolder(reportFolder)
{ }

FeedbackReporter::~FeedbackReporter()
{
    // The QPointer is null when the form was already deleted, and deleting null does nothing.
    delete m_form.data();
}

void FeedbackReporter::startSession()
{
    m_sessionStart = QDateTime::currentDateTimeUtc();
    if (m_markerPath.isEmpty())
        return;
    QFile previous(m_markerPath);
    if (previous.open(QIODevice::ReadOnly)) {
        m_previousRunCrashed = true;
        m_previousSessionStart =
            QDateTime::fromString(QString::fromUtf8(previous.readAll()).trimmed(), Qt::ISODateWithMs);
        // A marker without a readable stamp makes the excerpt cover the last day before this
        // start.
        if (!m_previousSessionStart.isValid())
            m_previousSessionStart = m_sessionStart.addSecs(-fallbackExcerptSeconds);
        previous.close();
    }
    QDir().mkpath(QFileInfo(m_markerPath).absolutePath());
    QSaveFile marker(m_markerPath);
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write(m_sessionStart.toString(Qt::ISODateWithMs).toUtf8());
        marker.commit();
    }
}

void FeedbackReporter::endSession()
{
    if (!m_markerPath.isEmpty())
        QFile::remove(m_markerPath);
}

FeedbackForm *FeedbackReporter::form() const
{
    return m_form;
}

bool FeedbackReporter::reportIfCrash(QWidget *parent)
{
    if (!m_previousRunCrashed)
        return false;
    // Cleared first so the crash is offered once per run.
    m_previousRunCrashed = false;
    // The excerpt starts with the first line written after the crashed run started.
    showForm(int(FeedbackForm::Kind::crash), m_previousSessionStart.addSecs(-1), parent);
    return true;
}

void FeedbackReporter::reportFeedback(QWidget *parent)
{
    // Before startSession the excerpt starts from now.
    const QDateTime since = m_sessionStart.isValid() ? m_sessionStart : QDateTime::currentDateTimeUtc();
    showForm(int(FeedbackForm::Kind::feedback), since.addSecs(-1), parent);
}

void FeedbackReporter::showForm(int kind, const QDateTime &since, QWidget *parent)
{
    if (!m_form) {
        m_form = new FeedbackForm(m_defaults, m_reportFolder, parent);
        // The form is kept when closed so later reports reuse it.
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_form->prepare(FeedbackForm::Kind(kind), platform::logFile::excerptSinceFile(m_logPath, since));
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}
