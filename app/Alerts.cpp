/*
 * Builds and runs the application's modal alerts. The wrapper functions turn their arguments into
 * an AlertRequest, hand it to whatever runner AlertRunner::current() returns, and get an
 * AlertAnswer back. The message-box runner first drops pending input, then builds a QMessageBox
 * whose buttons carry their response numbers as a property. It runs the box application-modal over
 * the active window and reads the answer from the button that was clicked. Installing another
 * runner with setCurrent replaces this whole path for every wrapper, runSuppressibleQuestion
 * included.
 */
#include "app/Alerts.h"

#include "app/KVQuestionClickGuard.h"
#include "app/KVUserInputBlock.h"
#include "model/Localizer.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Not owned; while it is null, current() falls back to its own function-local message-box runner.
AlertRunner *installedRunner = nullptr;

// A warning style, or any number outside the three enumerators, matches no case that returns and
// so gets the Warning icon.
QMessageBox::Icon iconFor(KVAlertStyle style)
{
    switch (style) {
    case KVAlertStyle::informational:
        return QMessageBox::Information;
    case KVAlertStyle::critical:
        return QMessageBox::Critical;
    case KVAlertStyle::warning:
        break;
    }
    return QMessageBox::Warning;
}

// Roles follow button position: index 0 accepts, 1 rejects and every later index is destructive.
// The rejecting second button is also the one makeMessageBox makes the Escape button.
QMessageBox::ButtonRole roleFor(qsizetype index)
{
    switch (index) {
    case 0:
        return QMessageBox::AcceptRole;
    case 1:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::DestructiveRole;
    }
}

// firstButtonTakesReturn keeps its default here, so the first button of every question built this
// way takes Return.
AlertRequest questionRequest(const QString &title, const QString &info, KVAlertStyle style,
    const QStringList &buttons, bool showsSuppressionButton, const QString &suppressionTitle)
{
    AlertRequest request;
    request.title = title;
    request.info = info;
    request.style = style;
    request.buttons = buttons;
    request.showsSuppressionButton = showsSuppressionButton;
    // The box's title means nothing without the box.
    if (showsSuppressionButton)
        request.suppressionTitle = suppressionTitle;
    return request;
}

} // namespace

AlertRunner &AlertRunner::current()
{
    // Made on the first call and kept until the program exits; the installed runner wins whenever
    // one is set.
    static MessageBoxAlertRunner messageBoxRunner;
    return installedRunner ? *installedRunner : messageBoxRunner;
}

void AlertRunner::setCurrent(AlertRunner *runner)
{
    installedRunner = runner;
}

std::unique_ptr<QMessageBox> MessageBoxAlertRunner::makeMessageBox(
    const AlertRequest &request, QWidget *parent)
{
    // The unique_ptr owns the box even though it has a parent widget, so the box is deleted when
    // the caller drops the pointer.
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(iconFor(request.style));
    box->setText(request.title);
    box->setInformativeText(request.info);
    box->setTextFormat(Qt::PlainText);
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        QPushButton *button = box->addButton(request.buttons.at(i), roleFor(i));
        // The response travels on the button itself, so answerOf recovers it from clickedButton()
        // without knowing the index: button 0 answers 1000, button 2 answers 1002.
        button->setProperty("korvaneResponse", int(KVModalResponse::firstButton + i));
        if (i == 0 && request.firstButtonTakesReturn)
            box->setDefaultButton(button);
        if (i == 1)
            box->setEscapeButton(button);
    }
    if (!request.firstButtonTakesReturn) {
        // No button reacts to Return; a dialog's push buttons otherwise take it when focused.
        for (QAbstractButton *button : box->buttons()) {
            if (auto *push = qobject_cast<QPushButton *>(button))
                push->setAutoDefault(false);
        }
    }
    if (request.showsSuppressionButton)
        box->setCheckBox(new QCheckBox(request.suppressionTitle, box.get()));
    return box;
}

AlertAnswer MessageBoxAlertRunner::answerOf(const QMessageBox &box)
{
    AlertAnswer answer;
    const QAbstractButton *clicked = box.clickedButton();
    const QVariant response = clicked ? clicked->property("korvaneResponse") : QVariant();
    // With no clicked button, or a clicked button that lacks the property, the answer is aborted
    // (-1001).
    answer.response = response.isValid() ? response.toInt() : KVModalResponse::aborted;
    // Counts as ticked only when a check box was added and is checked; without a suppression box
    // the state is 0.
    answer.suppressionState = box.checkBox() && box.checkBox()->isChecked() ? 1 : 0;
    return answer;
}

AlertAnswer MessageBoxAlertRunner::run(const AlertRequest &request)
{
    // A click or key the user made before the question was put, still on its way while the
    // application was busy, must not answer it.
    KVUserInputBlock::discardPendingInput();
    // The active window may be null, and the box then has no parent.
    std::unique_ptr<QMessageBox> box = makeMessageBox(request, QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    KVQuestionClickGuard::install(*box);
    // exec() blocks in a nested event loop until the box closes; its return value is not used,
    // because the answer is read from the clicked button.
    box->exec();
    return answerOf(*box);
}

void runAlert(const QString &title, const QString &info, KVAlertStyle style)
{
    AlertRequest request;
    request.title = title;
    request.info = info;
    request.style = style;
    // With a single button there is no second one, so no Escape button is set.
    request.buttons = {Localizer::okButtonTitle()};
    AlertRunner::current().run(request);
}

AlertAnswer runSuppressibleAlert(const QString &title, const QString &info, bool showsSuppressionButton,
    KVAlertStyle style, const QString &firstButton, const QString &secondButton,
    const QString &suppressionTitle)
{
    // Exactly two buttons, so the answer is 1000, 1001, or -1001 when aborted.
    return AlertRunner::current().run(questionRequest(
        title, info, style, {firstButton, secondButton}, showsSuppressionButton, suppressionTitle));
}

AlertAnswer runThreeButtonAlert(const QString &title, const QString &info, KVAlertStyle style,
    const QString &firstButton, const QString &secondButton, const QString &thirdButton,
    bool showsSuppressionButton, const QString &suppressionTitle)
{
    return AlertRunner::current().run(questionRequest(title, info, style,
        {firstButton, secondButton, thirdButton}, showsSuppressionButton, suppressionTitle));
}

int runSuppressibleQuestion(platform::UserDefaults &defaults, const QString &key, const QString &title,
    const QString &info, KVAlertStyle style, const QString &firstButton, const QString &secondButton,
    const QString &suppressionTitle)
{
    // A stored true skips the question altogether and reports the first button, as if it had been
    // chosen.
    if (defaults.boolForKey(key))
        return KVModalResponse::firstButton;
    const AlertAnswer answer =
        runSuppressibleAlert(title, info, true, style, firstButton, secondButton, suppressionTitle);
    // Example: 1000 with the box ticked stores true, while 1001 with the box ticked stores
    // nothing, so that question is asked again next time.
    if (answer.response == KVModalResponse::firstButton && answer.suppressionState == 1)
        defaults.setBool(key, true);
    return answer.response;
}
