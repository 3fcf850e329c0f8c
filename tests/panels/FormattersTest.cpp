/*
 * Tests the two input formatters, alone and inside a text field. The number formatter accepts only
 * ASCII digit strings whose value lies within both bounds. The text formatter caps the length in
 * UTF-16 units and refuses chosen characters. The FormattedField fixture puts two fields in a
 * window and swaps the beep handler for a counter, so refused keystrokes and pastes can be
 * counted. TearDown restores the handler by passing an empty one.
 */
#include "controls/KVBeep.h"
#include "controls/KVTextField.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVTextFormatter.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// An unset bound is not "unbounded": with either bound missing, the non-empty text "5" is refused,
// and only the empty text passes.
struct NumberCase
{
    const char *name;
    std::optional<qint64> minimum, maximum;
    QString text;
    bool accepted;
};

TEST(NumberFormatter, AcceptsOnlyAsciiDigitsWithinItsBounds)
{
    // The empty text is accepted whatever the bounds. The value comes from the whole text, so "05"
    // reads as 5 and 22 zeros before a 5 still read as 5. A digit string too long for the integer
    // type is refused rather than wrapped. Arabic-Indic and full-width digits are refused even
    // though Unicode counts them as digits.
    const NumberCase cases[] = {
        {"empty field", 1, 100, "", true},
        {"one", 1, 100, "1", true},
        {"ten", 1, 100, "10", true},
        {"maximum", 1, 100, "100", true},
        {"above maximum", 1, 100, "1000", false},
        {"lone zero below minimum", 1, 100, "0", false},
        {"leading zero below minimum", 1, 100, "05", true}, // 5 is in range: the whole text is read
        {"minus sign", 1, 100, "-", false},
        {"negative", 1, 100, "-5", false},
        {"letter after digit", 1, 100, "5a", false},
        {"decimal point", 1, 100, "5.", false},
        {"space", 1, 100, "5 ", false},
        {"plus sign", 1, 100, "+5", false},
        {"non-ASCII digit", 1, 100, QStringLiteral("\u0665"), false},
        {"full-width digit", 1, 100, QStringLiteral("\uFF15"), false},
        {"zero allowed", 0, 9999, "0", true},
        {"leading zeros", 0, 9999, "0005", true},
        {"above 9999", 0, 9999, "10000", false},
        {"overflowing digits", 0, 9999, "99999999999999999999999", false},
        {"many zeros then a digit", 0, 9999, "00000000000000000000005", true},
        {"no minimum", std::nullopt, 100, "5", false},
        {"no maximum", 1, std::nullopt, "5", false},
        {"no bounds, empty", std::nullopt, std::nullopt, "", true},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        KVNumberFormatter formatter;
        formatter.setMinimum(c.minimum);
        formatter.setMaximum(c.maximum);
        QString text = c.text;
        // The cursor sits at the end of the text, where typing would leave it.
        int position = int(text.size());
        EXPECT_EQ(
            formatter.validate(text, position), c.accepted ? QValidator::Acceptable : QValidator::Invalid);
        EXPECT_EQ(text, c.text); // never rewritten
    }
    // Leading zeros are dropped, and the empty text gives no number rather than 0.
    EXPECT_EQ(KVNumberFormatter::numberFromString("0005"), 5);
    EXPECT_EQ(KVNumberFormatter::numberFromString(""), std::nullopt);
}

TEST(TextFormatter, CapsTheLengthInUtf16UnitsAndRefusesChosenCharacters)
{
    KVTextFormatter formatter;
    // The default cap is 230 UTF-16 units: 230 characters pass and 231 fail.
    EXPECT_EQ(formatter.maxLength(), 230);
    EXPECT_TRUE(formatter.isPartialStringValid(QString(230, QLatin1Char('x'))));
    EXPECT_FALSE(formatter.isPartialStringValid(QString(231, QLatin1Char('x'))));
    // An emoji counts as two units.
    EXPECT_FALSE(
        formatter.isPartialStringValid(QString(229, QLatin1Char('x')) + QStringLiteral("\U0001F600")));
    EXPECT_TRUE(formatter.isPartialStringValid(QStringLiteral("a/b")));
    // The refused set holds two characters, the slash and NUL.
    formatter.setRefusedCharacters(QStringLiteral("/") + QChar(0));
    EXPECT_FALSE(formatter.isPartialStringValid(QStringLiteral("a/b")));
    EXPECT_FALSE(formatter.isPartialStringValid(QStringLiteral("a") + QChar(0)));
    EXPECT_TRUE(formatter.isPartialStringValid(QStringLiteral("ab")));
    // Strings pass through unchanged; any other value, such as 42, gives a null string.
    EXPECT_EQ(KVTextFormatter::stringForObjectValue(QStringLiteral("name")), QStringLiteral("name"));
    EXPECT_TRUE(KVTextFormatter::stringForObjectValue(42).isNull());
}

class FormattedField : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter lambda captures this fixture, so TearDown must clear it before the fixture
        // is gone.
        KVBeep::setHandlerForTesting([this] { ++beeps; });
        window.resize(300, 60);
        // Both fields are children of the window, which deletes them; the raw pointers need no
        // cleanup.
        field = new KVTextField(&window);
        field->setGeometry(10, 10, 120, 22);
        other = new KVTextField(&window);
        other->setGeometry(10, 34, 120, 22);
        window.show();
        // The field starts focused, so the later moves to the other field are real focus-out
        // events.
        field->setFocus();
    }
    void TearDown() override { KVBeep::setHandlerForTesting({}); }

    int beeps = 0;
    QWidget window;
    KVTextField *field = nullptr;
    KVTextField *other = nullptr;
};

// A refused keystroke keeps the text and beeps once; text set by the program and leaving the field
// never beep.
TEST_F(FormattedField, RefusedKeystrokesBeepOnceEachAndFocusChangesNever)
{
    // With bounds 1 to 100, "10" and then "100" pass. Another 0 would make 1000, so it is refused
    // with one beep. "x" and "-" are two more refused keystrokes, bringing the count to 3.
    KVNumberFormatter formatter(1, 100);
    field->setFormatter(&formatter);
    QTest::keyClicks(field, "10");
    EXPECT_EQ(field->text(), "10");
    EXPECT_EQ(beeps, 0);
    QTest::keyClicks(field, "0");
    EXPECT_EQ(field->text(), "100");
    QTest::keyClicks(field, "0");
    EXPECT_EQ(field->text(), "100");
    EXPECT_EQ(beeps, 1);
    QTest::keyClicks(field, "x-");
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(field->text(), "100");

    // Text set by the program is shown as it is, and leaving the field does not beep.
    field->setText(QStringLiteral("5000"));
    other->setFocus();
    // Delivers the pending focus change before the focus moves again, so a focus-out on the
    // over-range text would have its chance to beep.
    QCoreApplication::processEvents();
    field->setFocus();
    other->setFocus();
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(field->text(), "5000");
}

TEST_F(FormattedField, APasteTooLongIsRefusedWhole)
{
    KVTextFormatter formatter;
    // With a cap of 5, pasting "defg" after "abc" would make 7 units. The whole paste is refused
    // with one beep rather than cut to "abcde", while "de" makes exactly 5 and goes in silently.
    formatter.setMaxLength(5);
    field->setFormatter(&formatter);
    QTest::keyClicks(field, "abc");
    QApplication::clipboard()->setText(QStringLiteral("defg"));
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(beeps, 1);
    QApplication::clipboard()->setText(QStringLiteral("de"));
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), "abcde");
    EXPECT_EQ(beeps, 1);
}

} // namespace
