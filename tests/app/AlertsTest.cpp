/*
 * Tests how alerts are put to the user. The message-box runner maps keys and clicks to responses,
 * numbered from 1000 for the first button, and reports the suppression check box with the answer;
 * it also sets the texts, icon and default button. `runAlert` and its siblings build requests for
 * the installed runner, and `runSuppressibleQuestion` reads and stores the suppression key. The
 * last two tests check that a click made before a question shows, or in its first moments, does
 * not answer it. Those two run a real event loop: a zero-delay timer shows the modal question
 * inside `exec` and ends the loop once it is answered.
 */
#include "app/Alerts.h"
#include "app/KVQuestionClickGuard.h"

#include "ScriptedAlertRunner.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The suppression title is always set, so tests can check whether a runner passes it on or drops
// it; `box` only decides whether the check box is shown.
AlertRequest question(QStringList buttons, bool box = false)
{
    AlertRequest request;
    request.title = QStringLiteral("Title");
    request.info = QStringLiteral("Info");
    request.buttons = std::move(buttons);
    request.showsSuppressionButton = box;
    request.suppressionTitle = QStringLiteral("Don’t ask again");
    return request;
}

} // namespace

// The real message box: Return and Escape reach the first and second buttons, a third button answers
// 1002, and the suppression box's state comes back with the answer.
TEST(Alerts, MessageBoxAnswersByKeyAndButton)
{
    struct Case
    {
        QStringList buttons;
        // Without a key, the button whose text matches the last one listed is clicked; with three
        // buttons that is "Don’t Save", answered as 1002.
        std::optional<Qt::Key> key; // else the last button is clicked
        bool tickBox;
        int response;
        int suppressionState;
    };
    const QStringList two {QStringLiteral("Yes"), QStringLiteral("No")};
    const QStringList three {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don’t Save")};
    // Escape answers 1001 with three buttons too, so it picks the second button ("Cancel"), not
    // the last.
    const Case cases[] = {
        {two, Qt::Key_Return, false, 1000, 0},
        {two, Qt::Key_Escape, false, 1001, 0},
        {two, Qt::Key_Return, true, 1000, 1},
        {two, Qt::Key_Escape, true, 1001, 1},
        {three, Qt::Key_Return, false, 1000, 0},
        {three, Qt::Key_Escape, true, 1001, 1},
        {three, std::nullopt, true, 1002, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join(u',').toStdString() + " " + std::to_string(c.response));
        // A new box for each case, so the tick state of one case never carries into the next.
        std::unique_ptr<QMessageBox> box = MessageBoxAlertRunner::makeMessageBox(question(c.buttons, true));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // Set before answering; the answer reports 1 for a ticked box and 0 otherwise.
        box->checkBox()->setChecked(c.tickBox);
        if (c.key)
            QTest::keyClick(box.get(), *c.key);
        else {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == c.buttons.last())
                    button->click();
            }
        }
        const AlertAnswer answer = MessageBoxAlertRunner::answerOf(*box);
        EXPECT_EQ(answer.response, c.response);
        EXPECT_EQ(answer.suppressionState, c.suppressionState);
        // Answering closes the box, and `answerOf` still reads the answer from the hidden box.
        EXPECT_FALSE(box->isVisible());
    }
}

TEST(Alerts, MessageBoxShowsTextsButtonsAndStyle)
{
    AlertRequest request = question({QStringLiteral("OK")});
    request.style = KVAlertStyle::critical;
    std::unique_ptr<QMessageBox> box = MessageBoxAlertRunner::makeMessageBox(request);
    EXPECT_EQ(box->text(), QStringLiteral("Title"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Info"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
    // The only button is the default, so Return answers it. No suppression was asked for, so there
    // is no check box.
    EXPECT_EQ(box->defaultButton(), box->buttons().first());
    EXPECT_EQ(box->checkBox(), nullptr);

    request.style = KVAlertStyle::informational;
    EXPECT_EQ(MessageBoxAlertRunner::makeMessageBox(request)->icon(), QMessageBox::Information);
    request.style = KVAlertStyle::warning;
    EXPECT_EQ(MessageBoxAlertRunner::makeMessageBox(request)->icon(), QMessageBox::Warning);
}

TEST(Alerts, OneButtonMessageAndQuestionsReachTheRunner)
{
    // The scripted answers are handed out in order of the requests; the first is empty because the
    // one-button alert's answer is not looked at.
    ScriptedAlertRunner runner({{}, {1001, 1}, {1002, 0}});
    runAlert(QStringLiteral("T"), QStringLiteral("I"), KVAlertStyle::critical);
    const AlertAnswer second = runSuppressibleAlert(QStringLiteral("Q"), QStringLiteral("I"), false,
        KVAlertStyle::warning, QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("ignored"));
    const AlertAnswer third = runThreeButtonAlert(QStringLiteral("Q3"), QStringLiteral("I"),
        KVAlertStyle::warning, QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don’t Save"),
        true, QStringLiteral("Box"));

    ASSERT_EQ(runner.requests.size(), 3);
    EXPECT_EQ(runner.requests[0].buttons, QStringList {QStringLiteral("OK")});
    EXPECT_EQ(runner.requests[0].style, KVAlertStyle::critical);
    EXPECT_FALSE(runner.requests[0].showsSuppressionButton);
    EXPECT_EQ(runner.requests[1].buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_FALSE(runner.requests[1].showsSuppressionButton);
    // `runSuppressibleAlert` was given false, so its title "ignored" is not passed on and arrives
    // empty.
    EXPECT_TRUE(runner.requests[1].suppressionTitle.isEmpty());
    EXPECT_EQ(second.response, 1001);
    EXPECT_EQ(second.suppressionState, 1);
    EXPECT_EQ(runner.requests[2].buttons.size(), 3);
    EXPECT_TRUE(runner.requests[2].showsSuppressionButton);
    EXPECT_EQ(runner.requests[2].suppressionTitle, QStringLiteral("Box"));
    EXPECT_EQ(third.response, 1002);
}

// A true key skips the question as if the first button was chosen; a ticked box is stored only
// with the first button.
TEST(Alerts, SuppressionKeyIsReadAndStoredByTheRules)
{
    struct Case
    {
        bool keyBefore;
        std::optional<AlertAnswer> answer; // none: the question must not be asked
        int response;
        bool keyAfter;
    };
    // The question is skipped only when the key was already true, answering 1000. The key becomes
    // true only for the first button together with a ticked box.
    const Case cases[] = {
        {true, std::nullopt, 1000, true},
        {false, AlertAnswer {1000, 1}, 1000, true},
        {false, AlertAnswer {1000, 0}, 1000, false},
        {false, AlertAnswer {1001, 1}, 1001, false},
        {false, AlertAnswer {1001, 0}, 1001, false},
    };
    const QString key = QStringLiteral("dontAskAgainClearGallery");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.keyBefore) + " " + std::to_string(c.response));
        // An empty path gives an in-memory store, new for each case, so nothing reaches the disk
        // or leaks between cases.
        platform::UserDefaults defaults {QString()};
        // Registered as false, so the key reads false unless the case first stores a user value.
        defaults.registerDefaults({{key, false}});
        if (c.keyBefore)
            defaults.setBool(key, true);
        // With no answer scripted, a request count of 0 shows that the question was never put.
        ScriptedAlertRunner runner(c.answer ? QList<AlertAnswer> {*c.answer} : QList<AlertAnswer> {});
        const int response = runSuppressibleQuestion(defaults, key, QStringLiteral("Clear?"),
            QStringLiteral("All"), KVAlertStyle::warning, QStringLiteral("Yes"), QStringLiteral("No"),
            QStringLiteral("Don’t ask again"));
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(defaults.boolForKey(key), c.keyAfter);
        EXPECT_EQ(runner.requests.size(), c.answer ? 1 : 0);
        if (!runner.requests.isEmpty()) {
            EXPECT_TRUE(runner.requests[0].showsSuppressionButton);
            EXPECT_EQ(runner.requests[0].suppressionTitle, QStringLiteral("Don’t ask again"));
        }
    }
}

namespace {

/// Stands for a click still on its way from the window system: it reaches whatever lies under
/// its point when it is delivered, not what lay there when it was made.
class ClickInTransit : public QObject
{
public:
    explicit ClickInTransit(QPoint globalPoint)
        : m_globalPoint(globalPoint)
    {
        // Press and release are posted, not sent, so they arrive only when the event loop next
        // runs, after whatever the test does in the meantime.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(this,
                new QMouseEvent(type, QPointF(), QPointF(globalPoint), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return QObject::event(event);
        // The widget is looked up when the event is delivered; if nothing lies under the point,
        // the click is dropped and still counts as handled.
        if (QWidget *target = QApplication::widgetAt(m_globalPoint)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            QMouseEvent delivered(mouse->type(), QPointF(target->mapFromGlobal(m_globalPoint)),
                QPointF(m_globalPoint), mouse->button(), mouse->buttons(), mouse->modifiers());
            QApplication::sendEvent(target, &delivered);
        }
        return true;
    }

private:
    QPoint m_globalPoint;
};

} // namespace

// A click made before a question is shown (while the application was busy) does not answer it,
// even when it lands where the question's first button then shows: the question stays open until
// the user answers it.
TEST(Alerts, AClickMadeBeforeTheQuestionShowsDoesNotAnswerIt)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const AlertRequest request = question({QStringLiteral("Don’t Save"), QStringLiteral("Cancel")});
    // The question shows centred on the window, each time at the same place.
    QPoint firstButton;
    {
        std::unique_ptr<QMessageBox> box = MessageBoxAlertRunner::makeMessageBox(request, &window);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QAbstractButton *button = box->buttons().first();
        firstButton = button->mapToGlobal(button->rect().center());
    }
    // Showing the measuring box moved the focus, so the window is made active again, as it would
    // be before the question.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    bool openOnceTheClickWasDelivered = false;
    AlertAnswer answer;
    // Runs inside `exec`, so the modal loop of `run` nests inside the application's loop.
    QTimer::singleShot(0, [&] {
        // The click is posted before `run` shows the question, so it is delivered while the
        // question is open, at the first button's place.
        ClickInTransit click(firstButton);
        // Posted after the click, so delivered after it.
        bool clickDelivered = false;
        QMetaObject::invokeMethod(
            &window, [&] { clickDelivered = true; }, Qt::QueuedConnection);
        // The first lambda holds until the click has been delivered and a message box is the
        // active modal widget. The second then answers with Escape, that is, the second button.
        const auto look = testsupport::once(
            [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return clickDelivered && box && box->isVisible();
            },
            [&] {
                openOnceTheClickWasDelivered = true;
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
            });
        answer = MessageBoxAlertRunner().run(request);
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    EXPECT_TRUE(openOnceTheClickWasDelivered);
    // Had the early click answered, the response would be the first button ("Don’t Save") and the
    // box would not have been open after delivery.
    EXPECT_EQ(answer.response, KVModalResponse::secondButton);
}

// A question that appears under the pointer, just after another was answered there, ignores the
// clicks of the next moments (a double-click meant for the first); then its buttons answer again.
TEST(Alerts, AClickAsTheQuestionAppearsDoesNotAnswerIt)
{
    const AlertRequest request =
        question({QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don’t Save")});
    // Clicks "Don’t Save" as soon as the question shows, then again every few milliseconds.
    struct Clicker : QObject
    {
        QElapsedTimer sinceShown;
        qint64 firstClickAt = -1;
        bool openAfterFirstClick = false;
        qint64 answeredAfter = -1;
        QTimer again;

        void click(QMessageBox *box)
        {
            if (!box->isVisible())
                return;
            const qint64 now = sinceShown.elapsed();
            // Index 2 is the third button, "Don’t Save", answered as firstButton + 2.
            QTest::mouseClick(box->buttons().at(2), Qt::LeftButton);
            if (firstClickAt < 0) {
                firstClickAt = now;
                openAfterFirstClick = box->isVisible();
            }
            if (!box->isVisible())
                answeredAfter = now;
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *box = qobject_cast<QMessageBox *>(watched);
            // Only the first Show starts the timing, since `sinceShown` stays invalid until it is
            // started.
            if (box && event->type() == QEvent::Show && !sinceShown.isValid()) {
                sinceShown.start();
                QMetaObject::invokeMethod(
                    this, [this, box] { click(box); }, Qt::QueuedConnection);
                QObject::connect(&again, &QTimer::timeout, this, [this, box] { click(box); });
                // Clicks again every 20 ms; `click` does nothing once the box is hidden.
                again.start(20);
            }
            return false;
        }
    } clicker;
    qApp->installEventFilter(&clicker);
    AlertAnswer answer;
    QTimer::singleShot(0, [&] {
        answer = MessageBoxAlertRunner().run(request);
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    qApp->removeEventFilter(&clicker);
    EXPECT_EQ(answer.response, KVModalResponse::firstButton + 2);
    ASSERT_GE(clicker.firstClickAt, 0);
    // Checked only when the first click came within the reaction time; on a slow run the first
    // click may come later and answer legitimately.
    if (clicker.firstClickAt < KVQuestionClickGuard::reactionTime)
        EXPECT_TRUE(clicker.openAfterFirstClick) << "clicked after " << clicker.firstClickAt << " ms";
    // However early the clicks begin, the answer must come no sooner than the guard's reaction
    // time after the box showed.
    EXPECT_GE(clicker.answeredAfter, KVQuestionClickGuard::reactionTime);
}
