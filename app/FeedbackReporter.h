#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

class FeedbackForm;
class QWidget;

namespace platform {
class UserDefaults;
}

/// Crash reports and user feedback, kept on this computer. A run marks its session with a file
/// beside the log while it lives; a marker found at the next start means the previous run did not
/// end cleanly, and `reportIfCrash` then offers the report form with the log of that run. The form
/// saves reports as files (see FeedbackForm); nothing is uploaded.
class FeedbackReporter
{
public:
    /// The application's reporter, keeping its marker and reports beside the log file.
    static FeedbackReporter &shared();

    /// A reporter whose session marker is `markerPath`, reading the log at `logPath` and saving
    /// reports into `reportFolder`.
    FeedbackReporter(platform::UserDefaults &defaults, const QString &markerPath, const QString &logPath,
        const QString &reportFolder);
    ~FeedbackReporter();
    FeedbackReporter(const FeedbackReporter &) = delete;
    FeedbackReporter &operator=(const FeedbackReporter &) = delete;

    /// Notes whether the previous run left its marker behind, then marks this run.
    void startSession();
    /// Removes this run's marker; called when the application ends normally.
    void endSession();

    bool previousRunCrashed() const { return m_previousRunCrashed; }
    /// When the run that crashed had started (from its marker).
    QDateTime previousSessionStart() const { return m_previousSessionStart; }
    QDateTime sessionStart() const { return m_sessionStart; }

    /// When the previous run crashed, shows the report form with that run's log (once); true when
    /// it did.
    bool reportIfCrash(QWidget *parent = nullptr);
    /// Shows the form for feedback, with this run's log.
    void reportFeedback(QWidget *parent = nullptr);

    /// The form last shown, while it exists.
    FeedbackForm *form() const;

private:
    void showForm(int kind, const QDateTime &since, QWidget *parent);

    platform::UserDefaults &m_defaults;
    QString m_markerPath;
    QString m_logPath;
    QString m_reportFolder;
    bool m_previousRunCrashed = false;
    QDateTime m_previousSessionStart;
    QDateTime m_sessionStart;
    QPointer<FeedbackForm> m_form;
};
