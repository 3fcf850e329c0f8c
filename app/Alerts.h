#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;
class QWidget;

namespace platform {
class UserDefaults;
}

/// The style of an alert, passed through as a number: 0 warning, 1 informational, 2 critical.
enum class KVAlertStyle : int {
    warning = 0,
    informational = 1,
    critical = 2,
};

/// Answers of a modal alert: the first button answers 1000, the second 1001, the third 1002.
namespace KVModalResponse {
constexpr int firstButton = 1000;
constexpr int secondButton = 1001;
constexpr int thirdButton = 1002;
/// The alert ended without an answer: its modal run was ended from outside (the application is
/// ending under it).
constexpr int aborted = -1001;
} // namespace KVModalResponse

/// What an alert shows. Buttons are given in order; the first takes Return (unless
/// `firstButtonTakesReturn` is off) and the second Escape.
struct AlertRequest
{
    QString title;
    QString info;
    KVAlertStyle style = KVAlertStyle::warning;
    QStringList buttons;
    bool showsSuppressionButton = false;
    QString suppressionTitle;
    bool firstButtonTakesReturn = true;
};

/// How an alert ended: the button's answer and the suppression box (1 ticked, 0 not or not shown).
struct AlertAnswer
{
    int response = KVModalResponse::firstButton;
    int suppressionState = 0;
};

/// Runs alerts modally. Every alert of the application goes through `current()`, so tests can put
/// a scripted runner in its place and never meet a modal loop.
class AlertRunner
{
public:
    virtual ~AlertRunner() = default;
    virtual AlertAnswer run(const AlertRequest &request) = 0;

    /// The runner in use: the message-box runner unless one was installed.
    static AlertRunner &current();
    /// Installs a runner (not owned); null restores the message-box runner.
    static void setCurrent(AlertRunner *runner);
};

/// The real runner: a QMessageBox over the active window.
class MessageBoxAlertRunner : public AlertRunner
{
public:
    AlertAnswer run(const AlertRequest &request) override;

    /// The message box for a request, ready to show: buttons in order with their keys, the
    /// suppression box when asked for, the icon of the style.
    static std::unique_ptr<QMessageBox> makeMessageBox(
        const AlertRequest &request, QWidget *parent = nullptr);
    /// The answer of a box that has closed. Closing the box answers as Escape does; a box whose
    /// modal run was ended from outside, with no button chosen, answers `aborted`.
    static AlertAnswer answerOf(const QMessageBox &box);
};

/// A message with the one button "button-ok" (Return); the answer is not used.
void runAlert(const QString &title, const QString &info, KVAlertStyle style);

/// A question with exactly two buttons (Return answers 1000, Escape 1001) and, when
/// `showsSuppressionButton` holds, a box titled `suppressionTitle`.
AlertAnswer runSuppressibleAlert(const QString &title, const QString &info, bool showsSuppressionButton,
    KVAlertStyle style, const QString &firstButton, const QString &secondButton,
    const QString &suppressionTitle);

/// A question with three buttons (1000 Return, 1001 Escape, 1002) and an optional suppression box.
AlertAnswer runThreeButtonAlert(const QString &title, const QString &info, KVAlertStyle style,
    const QString &firstButton, const QString &secondButton, const QString &thirdButton,
    bool showsSuppressionButton, const QString &suppressionTitle);

/// A two-button question that the user can silence under the "dontAskAgain…" key `key`:
/// - when the key holds true the question is not shown and the answer is 1000;
/// - otherwise it is asked with the box, and a ticked box is stored as true under the key only
///   when the first button was chosen.
/// Returns the response.
int runSuppressibleQuestion(platform::UserDefaults &defaults, const QString &key, const QString &title,
    const QString &info, KVAlertStyle style, const QString &firstButton, const QString &secondButton,
    const QString &suppressionTitle);
