/*
 * Checks the two text controls through their public calls and real Qt input. KVTextField shows a
 * unit after a non-empty value only while it lacks focus, and it switches font and palette while
 * it is edited. It draws a dark box with a one-pixel border, and it reports a press to its click
 * handler before handling the press itself. KVTaggedTextField draws one badge for each tagged run
 * on each line it covers. Focus only takes effect in an active window, so the focus test waits for
 * one before it moves focus.
 */
#include "controls/KVControlStyle.h"
#include "controls/KVTaggedTextField.h"
#include "controls/KVTextField.h"

#include <QFontMetricsF>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Records the clicks it hears of, and what the control was doing then.
class RecordingHandler : public QObject, public KVClickHandler
{
public:
    // Stores the control and, for a line edit, where its caret stands at the moment of the call.
    // The test later expects 0 here while the field ends at 6, which shows the call comes before
    // the field moves the caret.
    void handleClickOn(QWidget *control) override
    {
        clicked = control;
        if (auto *field = qobject_cast<QLineEdit *>(control))
            cursorAtClick = field->cursorPosition();
    }
    QWidget *clicked = nullptr;
    // Stays -1 unless the clicked control is a QLineEdit.
    int cursorAtClick = -1;
};

TEST(TextField, ShowsItsUnitAfterANonEmptyValueOnlyWhileNotEditing)
{
    struct Case
    {
        QString value, unit, shown;
    };
    const Case cases[] = {
        {"100", "%", "100%"},
        {"640", " px", "640 px"},
        {"", " px", ""},
        {"640", "", "640"},
    };
    QWidget window;
    auto *field = new KVTextField(&window);
    auto *other = new KVTextField(&window);
    // Without an active window, setFocus would not give the field focus, and the editing-time
    // checks below would see the unfocused display.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus goes to the second field, so the first one is not being edited while the table rows
    // run.
    other->setFocus();
    for (const Case &c : cases) {
        field->setText(c.value);
        field->setEndingString(c.unit);
        // For example, "640" with " px" shows "640 px", while an empty value shows nothing even
        // though a unit is set.
        EXPECT_EQ(field->displayedText(), c.shown);
        EXPECT_EQ(field->text(), c.value); // the unit never enters the value
    }
    field->setText(QStringLiteral("640"));
    field->setEndingString(QStringLiteral(" px"));
    field->setFocus();
    // Once focused, the unit is dropped and only the bare value "640" shows.
    EXPECT_EQ(field->displayedText(), "640");
    // While editing, the field also uses an 11-pixel font, a light highlight with black selected
    // text, and white text.
    EXPECT_EQ(field->font().pixelSize(), 11);
    EXPECT_EQ(field->palette().color(QPalette::Highlight), QColor(226, 251, 255));
    EXPECT_EQ(field->palette().color(QPalette::HighlightedText), QColor(Qt::black));
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST(TextField, DrawsADarkBoxWithAThinBorder)
{
    KVTextField field;
    field.resize(80, 22);
    const QImage picture = field.grab().toImage();
    // In the 80 × 22 widget, (40, 11) lies mid-box in the fill grey(43), and columns 0 and 79 are
    // the border grey(30).
    EXPECT_EQ(QColor(picture.pixel(40, 11)), KVControlStyle::grey(43));
    EXPECT_EQ(QColor(picture.pixel(0, 11)), KVControlStyle::grey(30));
    EXPECT_EQ(QColor(picture.pixel(79, 11)), KVControlStyle::grey(30));
}

// The handler hears of a press before the field handles it (the caret has not moved yet), and a
// destroyed handler is forgotten rather than called.
TEST(TextField, TellsItsClickHandlerBeforeEditingStarts)
{
    KVTextField field;
    field.resize(120, 22);
    field.setText(QStringLiteral("123456"));
    field.setCursorPosition(0);
    field.show();
    auto handler = std::make_unique<RecordingHandler>();
    field.setDelegate(handler.get());
    // x = 110 is near the right end of the 120-point field, past the last of the six characters,
    // so handling the press puts the caret at 6.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(110, 11));
    EXPECT_EQ(handler->clicked, &field);
    EXPECT_EQ(handler->cursorAtClick, 0);
    EXPECT_EQ(field.cursorPosition(), 6);
    // Destroying the handler clears the field's delegate, so the second click below must not reach
    // the freed object.
    handler.reset();
    EXPECT_EQ(field.delegate(), nullptr);
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 11));
}

TEST(TaggedTextField, DrawsOneBadgePerTaggedRunPerLine)
{
    KVTaggedTextField field;
    QFont font = field.font();
    font.setPixelSize(13);
    field.setFont(font);
    const QString text = QStringLiteral("Press Save Preset to keep these settings, or Save Preset later");
    // The sentence holds "Save Preset" twice, so two tags are expected.
    field.setTextTaggingWord(text, QStringLiteral("Save Preset"));
    field.resize(1000, 40);
    ASSERT_EQ(field.tags().size(), 2);
    QList<KVTaggedTextField::Badge> badges = field.badges();
    ASSERT_EQ(badges.size(), 2);
    // The later run comes first.
    EXPECT_GT(badges.at(0).rect.x(), badges.at(1).rect.x());
    const qreal a = QFontMetricsF(font).horizontalAdvance(QLatin1Char('a'));
    const QRectF badge = badges.at(1).rect;
    const QRectF words = badges.at(1).textRect;
    // The plate is the words' box widened by 1.5 × the advance of 'a' and made 2 points taller.
    // The words' width itself stays within a point of the run's measured advance.
    EXPECT_NEAR(badge.width(), words.width() + 1.5 * a, 0.01);
    EXPECT_NEAR(badge.height(), words.height() + 2, 0.01);
    EXPECT_NEAR(words.width(), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Save Preset")), 1.0);
    EXPECT_EQ(badges.at(1).text, "Save Preset");

    // The plate shows its fill beside the words, inside the rounded corners.
    const QImage picture = field.grab().toImage();
    // The probe is 0.4 × a in from the plate's left edge at mid-height, beside the words and clear
    // of the top and bottom corners.
    const QPoint inside(int(badge.x() + 0.4 * a), int(badge.center().y()));
    EXPECT_EQ(QColor(picture.pixel(inside)), KVTaggedTextField::badgeFillColor());

    // Too narrow for the tagged words on one line: one badge per line they run over.
    field.setTextTaggingWord(
        QStringLiteral("one two three four five six"), QStringLiteral("three four five"));
    // The width is the advance of "one two three four" plus 4 × a, so "five" wraps. The tagged
    // "three four five" then runs over two lines and gives two badges at different heights.
    field.resize(
        int(QFontMetricsF(font).horizontalAdvance(QStringLiteral("one two three four"))) + 4 * int(a), 80);
    badges = field.badges();
    ASSERT_EQ(badges.size(), 2);
    EXPECT_NE(badges.at(0).rect.y(), badges.at(1).rect.y());

    // "plain" has 5 characters. A run from 3 reaching to 100 can cover at most 2 of them, and a
    // run starting at 9 lies past the end, so one tag of length 2 remains.
    field.setTaggedText(QStringLiteral("plain"), {{3, 100}, {9, 2}});
    ASSERT_EQ(field.tags().size(), 1);
    EXPECT_EQ(field.tags().at(0).length, 2);
}

} // namespace
