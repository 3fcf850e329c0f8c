#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace platform {
class UserDefaults;
}

/// The form in which the user reports a crash or sends feedback. Nothing is uploaded: "Save
/// Report" writes the report to a text file in the log folder and tells the user where it is, so
/// that they can send it themselves.
///
/// The form shows a heading, a comment field, the sender (anonymous or the user's own address),
/// and on request the details that go with the report (system description); the log excerpt
/// travels with the details without being shown.
class FeedbackForm : public QDialog
{
    Q_OBJECT

public:
    enum class Kind {
        feedback,
        crash,
    };

    /// Reports are written into `reportFolder`.
    FeedbackForm(platform::UserDefaults &defaults, const QString &reportFolder, QWidget *parent = nullptr);

    /// Empties the form for a new report: only the report's own parts remain, the sender box
    /// holds "anonymous" and the user's addresses with the remembered sender selected, the fields
    /// are empty, the details hidden, the indicator running and "Save Report" disabled until the
    /// report's data are in.
    void reset();

    /// Resets the form and fills it for a report of this kind with its log excerpt.
    void prepare(Kind kind, const QString &logExcerpt);

    /// The report as it would be saved now.
    QString composeReport() const;
    /// Writes the report file; its path, or an empty string when it could not be written.
    QString saveReport();

    static QString systemDescription();

    /// The sender key remembered between reports.
    static QString senderKey() { return QStringLiteral("FRFeedbackReporter.sender"); }

    QComboBox *emailBox() const { return m_emailBox; }
    QLabel *headingField() const { return m_headingField; }
    QPlainTextEdit *messageView() const { return m_messageView; }
    QToolButton *detailsButton() const { return m_detailsButton; }
    QPlainTextEdit *detailsView() const { return m_detailsView; }
    QProgressBar *indicator() const { return m_indicator; }
    QPushButton *sendButton() const { return m_sendButton; }
    QCheckBox *sendDetailsCheckbox() const { return m_sendDetailsCheckbox; }
    QLabel *detailsLabel() const { return m_detailsLabel; }

private:
    void showDetails(bool show);
    bool sendsDetails() const;
    void send();

    platform::UserDefaults &m_defaults;
    QString m_reportFolder;
    Kind m_kind = Kind::feedback;
    QString m_logExcerpt;
    bool m_detailsAreOptional = false;

    QComboBox *m_emailBox;
    QLabel *m_headingField;
    QPlainTextEdit *m_messageView;
    QToolButton *m_detailsButton;
    QPlainTextEdit *m_detailsView;
    QProgressBar *m_indicator;
    QPushButton *m_sendButton;
    QCheckBox *m_sendDetailsCheckbox;
    QLabel *m_detailsLabel;
};
