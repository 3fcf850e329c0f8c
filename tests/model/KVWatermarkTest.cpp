/*
 * Tests the in-memory behaviour of KVWatermark: its defaults, and which setters post a
 * watermarkSettingsDidChange notification with which change kind. It also covers how text is cut
 * to maximumTextLength, resetting, the isCorrect and isEditable checks, and deep copies. A
 * ChangeRecorder listens on the default NotificationCenter for its lifetime, so each test creates
 * one only after any setup it does not want recorded. The table-driven tests build a fresh
 * watermark for each case, run its setup, then its change, and compare what was recorded.
 */
#include "model/KVWatermark.h"

#include "model/Localizer.h"
#include "platform/NotificationCenter.h"
#include "support/WatermarkChanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

/// Records the change kinds of every "watermarkSettingsDidChange" posted by any sender.
class ChangeRecorder
{
public:
    // Subscribes to watermarkSettingsDidChange only, from any sender; each notification must carry
    // exactly one userInfo entry, whose change kind testsupport::changeTypeName turns into the
    // recorded name.
    ChangeRecorder()
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            rawValue(KVNotification::watermarkSettingsDidChange), nullptr,
            [this](const platform::Notification &notification) {
                // Senders and kinds grow together, so index i of each describes the same
                // notification.
                senders.push_back(notification.object);
                EXPECT_EQ(notification.userInfo.size(), 1);
                kinds.push_back(testsupport::changeTypeName(notification));
            });
    }
    // Unsubscribing here keeps the lambda's captured this from being called after the recorder is
    // gone.
    ~ChangeRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }

    std::vector<QString> kinds;
    std::vector<const void *> senders;

private:
    platform::NotificationCenter::Token m_token;
};

// NaN compares unequal to itself, which the NaN-over-NaN opacity case relies on.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// A fresh watermark has the text defaults and posts nothing from its constructor, even with a
// recorder already listening.
TEST(KVWatermark, NewWatermarkIsAWhiteTextMarkAndPostsNothing)
{
    ChangeRecorder recorder;
    const KVWatermark watermark;
    EXPECT_TRUE(recorder.kinds.empty());
    EXPECT_EQ(watermark.type(), KVWatermarkType::text);
    EXPECT_EQ(watermark.opacity(), 0.8);
    EXPECT_FALSE(watermark.relativePosition().has_value());
    EXPECT_EQ(watermark.rotationAngle(), 0);
    EXPECT_FALSE(watermark.adjustsSizeProportionallyToImage());
    EXPECT_TRUE(watermark.isProportionalToWidth());
    EXPECT_EQ(watermark.sizeProportion(), 0.5);
    // Both lines must hold, so the localized default text has to be exactly Your watermark here.
    EXPECT_EQ(watermark.text(), Localizer::localizedStringForKey(QStringLiteral("defaultWatermarkText")));
    EXPECT_EQ(watermark.text(), QStringLiteral("Your watermark"));
    EXPECT_EQ(watermark.fontName(), QStringLiteral("ArialMT"));
    EXPECT_EQ(watermark.fontSize(), 48);
    EXPECT_EQ(watermark.fontColor(), (platform::SRGBColor {1, 1, 1, 1}));
    EXPECT_FALSE(watermark.isUnderline());
    EXPECT_EQ(watermark.dateStyle(), 1);
    // All four image fields start empty, yet the watermark counts as correct because its kind is
    // text.
    EXPECT_FALSE(
        watermark.imagePath() || watermark.imageWidth() || watermark.imageHeight() || watermark.imageData());
    EXPECT_TRUE(watermark.constrainsImageProportions());
    EXPECT_TRUE(watermark.postsPropertyChangedNotifications());
    EXPECT_TRUE(watermark.postsSizeChangedNotifications());
    EXPECT_TRUE(watermark.isCorrect());
    EXPECT_TRUE(watermark.isEditable());
}

// Each case runs its setup unrecorded, then one change under a recorder, and expects either
// exactly one notification of the named kind sent by this watermark, or none.
TEST(KVWatermark, SettersPostTheirChangeKindOnlyWhenTheRulesSaySo)
{
    using Setup = std::function<void(KVWatermark &)>;
    const Setup none = [](KVWatermark &) {};
    struct Case
    {
        const char *name;
        Setup setup; // runs before recording starts
        Setup change;
        const char *expected; // nullptr: nothing posted
    };
    // Most setters compare with the stored value and post only on a real change. The comparison is
    // exact, so a move of one ulp posts, and NaN over NaN posts because NaN != NaN. Text treats
    // canonically equivalent forms as equal. A date stamp's text never posts, while a script's
    // does. Underline, constrain and an absent image path post even when the value is unchanged.
    const Case cases[] = {
        {"opacity changed", none, [](KVWatermark &w) { w.setOpacity(0.5); }, "opacityChanged"},
        {"opacity same", none, [](KVWatermark &w) { w.setOpacity(0.8); }, nullptr},
        {"opacity NaN over NaN", [](KVWatermark &w) { w.setOpacity(notANumber); },
            [](KVWatermark &w) { w.setOpacity(notANumber); }, "opacityChanged"},
        {"position set", none, [](KVWatermark &w) { w.setRelativePosition(QPointF(0.2, 0.3)); },
            "relativePositionChanged"},
        {"position same", [](KVWatermark &w) { w.setRelativePosition(QPointF(0.2, 0.3)); },
            [](KVWatermark &w) { w.setRelativePosition(QPointF(0.2, 0.3)); }, nullptr},
        {"position moved by one ulp", [](KVWatermark &w) { w.setRelativePosition(QPointF(0.2, 0.3)); },
            [](KVWatermark &w) { w.setRelativePosition(QPointF(0.2, std::nextafter(0.3, 1.0))); },
            "relativePositionChanged"},
        {"position removed", [](KVWatermark &w) { w.setRelativePosition(QPointF(0, 0)); },
            [](KVWatermark &w) { w.setRelativePosition(std::nullopt); }, "relativePositionChanged"},
        {"position absent again", none, [](KVWatermark &w) { w.setRelativePosition(std::nullopt); }, nullptr},
        {"rotation", none, [](KVWatermark &w) { w.setRotationAngle(45); }, "rotationAngleChanged"},
        {"rotation same", none, [](KVWatermark &w) { w.setRotationAngle(0); }, nullptr},
        {"text", none, [](KVWatermark &w) { w.setText(QStringLiteral("© Studio")); }, "textChanged"},
        {"text same", [](KVWatermark &w) { w.setText(QStringLiteral("caf\u00e9")); },
            [](KVWatermark &w) { w.setText(QStringLiteral("caf\u00e9")); }, nullptr},
        {"text canonically equivalent", [](KVWatermark &w) { w.setText(QStringLiteral("caf\u00e9")); },
            [](KVWatermark &w) { w.setText(QStringLiteral("cafe\u0301")); }, nullptr},
        {"text of a date stamp", [](KVWatermark &w) { w.setType(KVWatermarkType::datestamp); },
            [](KVWatermark &w) { w.setText(QStringLiteral("other")); }, nullptr},
        {"text of a script", [](KVWatermark &w) { w.setType(KVWatermarkType::script); },
            [](KVWatermark &w) { w.setText(QStringLiteral("other")); }, "textChanged"},
        {"font", none, [](KVWatermark &w) { w.setFontName(QStringLiteral("DejaVuSans")); }, "fontChanged"},
        {"font same", none, [](KVWatermark &w) { w.setFontName(QStringLiteral("ArialMT")); }, nullptr},
        {"font size", none, [](KVWatermark &w) { w.setFontSize(12.5); }, "fontSizeChanged"},
        {"font size same", none, [](KVWatermark &w) { w.setFontSize(48); }, nullptr},
        {"colour", none,
            [](KVWatermark &w) {
                // Colours compare component by component, and red differs from the default {1, 1,
                // 1, 1}.
                w.setFontColor({1, 0, 0, 1});
            },
            "fontColorChanged"},
        {"colour same", none,
            [](KVWatermark &w) {
                // Equal to the default colour, so nothing is posted.
                w.setFontColor({1, 1, 1, 1});
            },
            nullptr},
        {"underline same value", none, [](KVWatermark &w) { w.setIsUnderline(false); },
            "underlineStyleChanged"},
        {"date style", none, [](KVWatermark &w) { w.setDateStyle(3); }, "dateStyleChanged"},
        {"date style same", none, [](KVWatermark &w) { w.setDateStyle(1); }, nullptr},
        {"image path none over none", none, [](KVWatermark &w) { w.setImagePath(std::nullopt); },
            "imagePathChanged"},
        {"image width", none, [](KVWatermark &w) { w.setImageWidth(100.0); }, "imageWidthChanged"},
        {"image width same", [](KVWatermark &w) { w.setImageWidth(100.0); },
            [](KVWatermark &w) { w.setImageWidth(100.0); }, nullptr},
        {"image width removed", [](KVWatermark &w) { w.setImageWidth(100.0); },
            [](KVWatermark &w) { w.setImageWidth(std::nullopt); }, "imageWidthChanged"},
        {"image height", none, [](KVWatermark &w) { w.setImageHeight(50.0); }, "imageHeightChanged"},
        {"image width with size switch off",
            [](KVWatermark &w) { w.setPostsSizeChangedNotifications(false); },
            [](KVWatermark &w) { w.setImageWidth(100.0); }, nullptr},
        {"image height with size switch off",
            [](KVWatermark &w) { w.setPostsSizeChangedNotifications(false); },
            [](KVWatermark &w) { w.setImageHeight(100.0); }, nullptr},
        {"opacity with size switch off", [](KVWatermark &w) { w.setPostsSizeChangedNotifications(false); },
            [](KVWatermark &w) { w.setOpacity(0.1); }, "opacityChanged"},
        {"constrain same value", none, [](KVWatermark &w) { w.setConstrainsImageProportions(true); },
            "constrainProportionsStateChanged"},
        {"type", none, [](KVWatermark &w) { w.setType(KVWatermarkType::image); }, "typeChanged"},
        {"type same", none, [](KVWatermark &w) { w.setType(KVWatermarkType::text); }, nullptr},
        {"proportional sizing on", none, [](KVWatermark &w) { w.setAdjustsSizeProportionallyToImage(true); },
            "proportionalToImageStateChanged"},
        {"proportional sizing off", [](KVWatermark &w) { w.setAdjustsSizeProportionallyToImage(true); },
            [](KVWatermark &w) { w.setAdjustsSizeProportionallyToImage(false); },
            "proportionalToImageStateChanged"},
        {"proportional sizing same", none,
            [](KVWatermark &w) { w.setAdjustsSizeProportionallyToImage(false); }, nullptr},
        {"proportion and picture data never post", none,
            [](KVWatermark &w) {
                // Proportion, the width-or-height choice and picture data are stored without
                // posting, whatever the switches say.
                w.setIsProportionalToWidth(false);
                w.setSizeProportion(0.25);
                w.setImageData(QByteArray("II*"));
            },
            nullptr},
        {"master switch off", [](KVWatermark &w) { w.setPostsPropertyChangedNotifications(false); },
            [](KVWatermark &w) {
                // With the property switch off none of these posts, including the width that the
                // size switch would otherwise govern.
                w.setOpacity(0.1);
                w.setText(QStringLiteral("x"));
                w.setIsUnderline(true);
                w.setImagePath(QStringLiteral("/a.png"));
                w.setImageWidth(3.0);
                w.setConstrainsImageProportions(false);
                w.setType(KVWatermarkType::script);
                w.setAdjustsSizeProportionallyToImage(true);
            },
            nullptr},
    };
    // The size-switch cases show that turning off only that switch silences width and height but
    // not opacity.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark;
        c.setup(watermark);
        ChangeRecorder recorder;
        c.change(watermark);
        if (!c.expected) {
            // gtest streams this message only when the expectation fails, that is when kinds is
            // non-empty, so front() is never read from an empty vector.
            EXPECT_TRUE(recorder.kinds.empty()) << recorder.kinds.front().toStdString();
            continue;
        }
        // On failure, ASSERT ends the whole test and skips the remaining cases, but it guards the
        // front() reads below.
        ASSERT_EQ(recorder.kinds.size(), 1u);
        EXPECT_EQ(recorder.kinds.front(), QString::fromUtf8(c.expected));
        // The notification's object is the watermark itself, compared by address.
        EXPECT_EQ(recorder.senders.front(), &watermark);
    }
}

// A date stamp's text and a silenced switch only stop posting; each setter still stores its value.
TEST(KVWatermark, SettersStoreTheValueWhetherOrNotTheyPost)
{
    KVWatermark watermark;
    watermark.setType(KVWatermarkType::datestamp);
    watermark.setPostsPropertyChangedNotifications(false);
    watermark.setText(QStringLiteral("kept"));
    watermark.setOpacity(0.3);
    watermark.setImageWidth(7.0);
    EXPECT_EQ(watermark.text(), QStringLiteral("kept"));
    EXPECT_EQ(watermark.opacity(), 0.3);
    EXPECT_EQ(watermark.imageWidth(), 7.0);
}

// The limit counts UTF-16 units and a text is cut after the last whole character (grapheme
// cluster) that ends within it: never between a letter and its accents, inside an emoji sequence
// or between the two letters of a flag.
TEST(KVWatermark, TextIsCutAfterTheLastWholeCharacterThatFits)
{
    // The big case expects limit / 4 copies, which holds only when the limit is a multiple of 4;
    // the other cases use floor division that matches the cut for any limit.
    const qsizetype limit = KVWatermark::maximumTextLength;
    const QString face = QStringLiteral("\U0001F600"); // two units
    const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: two units
    const QString doubly = QStringLiteral("o\u0308\u0304"); // three units
    // Man, joiner, woman, joiner, girl: eight units.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7"); // two regional indicators: four units
    const QString a = QStringLiteral("a");
    struct Case
    {
        const char *name;
        QString text;
        QString kept;
    };
    // Each expected result keeps the whole characters that end within the limit. A face is two
    // units, so after limit - 1 letters the next face would end one unit past the limit and goes.
    // The accented case keeps n pairs with 1 + 2n within the limit, the family case n with 1 + 8n,
    // and the flags n with 2 + 4n. A single character longer than the limit is cut inside itself,
    // keeping limit units.
    const Case cases[] = {
        {"one unit short of the limit", QString(limit - 1, u'a'), QString(limit - 1, u'a')},
        {"the longest text", QString(limit, u'a'), QString(limit, u'a')},
        {"one unit more", QString(limit + 1, u'a'), QString(limit, u'a')},
        {"millions of characters", QStringLiteral("big ").repeated(2'000'000),
            QStringLiteral("big ").repeated(limit / 4)},
        {"emoji keep as many as fit whole", face.repeated(limit), face.repeated(limit / 2)},
        {"an emoji across the limit goes whole", QString(limit - 1, u'a') + face + face,
            QString(limit - 1, u'a')},
        {"an emoji that ends at the limit stays", QString(limit - 2, u'a') + face + face,
            QString(limit - 2, u'a') + face},
        {"a letter keeps its accent", a + accented.repeated(limit), a + accented.repeated(limit / 2 - 1)},
        {"a letter keeps both its marks", doubly.repeated(limit), doubly.repeated(limit / 3)},
        {"a joined family stays whole", a + family.repeated(limit), a + family.repeated((limit - 1) / 8)},
        {"a flag keeps both its letters", a + a + flag.repeated(limit),
            a + a + flag.repeated((limit - 2) / 4)},
        {"flags that end at the limit stay", flag.repeated(limit), flag.repeated(limit / 4)},
        {"one character longer than the limit is cut between code points",
            QStringLiteral("e") + QString(2 * limit, QChar(0x0301)),
            QStringLiteral("e") + QString(limit - 1, QChar(0x0301))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the table itself: no expected result may be longer than the limit.
        ASSERT_LE(c.kept.size(), limit);
        KVWatermark watermark;
        ChangeRecorder recorder;
        watermark.setText(c.text);
        EXPECT_EQ(watermark.text(), c.kept);
        // Storing the cut text is one change from the default text, cut or not.
        EXPECT_EQ(recorder.kinds.size(), 1u);
        // The cut text again is no change.
        watermark.setText(c.text);
        EXPECT_EQ(recorder.kinds.size(), 1u);
        // The static helpers give the same cut without a watermark, and fitsTextLimit is true
        // exactly when nothing would be cut.
        EXPECT_EQ(KVWatermark::limitedText(c.text), c.kept);
        EXPECT_EQ(KVWatermark::fitsTextLimit(c.text), c.text == c.kept);
    }
}

// Reset restores every field except the type, posts nothing, and turns both notification switches
// back on even though they were off.
TEST(KVWatermark, ResetKeepsTheTypePostsNothingAndTurnsBothSwitchesOn)
{
    KVWatermark watermark;
    watermark.setType(KVWatermarkType::script);
    watermark.setOpacity(0.2);
    watermark.setRelativePosition(QPointF(0.1, 0.9));
    watermark.setText(QStringLiteral("tiled"));
    watermark.setFontColor({0, 0, 1, 1});
    watermark.setImagePath(QStringLiteral("/logo.png"));
    watermark.setImageWidth(10.0);
    watermark.setImageData(QByteArray("MM"));
    watermark.setConstrainsImageProportions(false);
    watermark.setPostsPropertyChangedNotifications(false);
    watermark.setPostsSizeChangedNotifications(false);

    // Recording starts after all setup, so only what resetToDefaults itself posts is counted.
    ChangeRecorder recorder;
    watermark.resetToDefaults();
    EXPECT_TRUE(recorder.kinds.empty());
    EXPECT_EQ(watermark.type(), KVWatermarkType::script);
    EXPECT_TRUE(watermark.postsPropertyChangedNotifications());
    EXPECT_TRUE(watermark.postsSizeChangedNotifications());
    // A fresh watermark of the same kind is the reference; equal dictionaries show that position,
    // colour, image path, width and data were all cleared.
    KVWatermark expected;
    expected.setType(KVWatermarkType::script);
    EXPECT_EQ(watermark.dictionaryRepresentation(), expected.dictionaryRepresentation());
}

// The cases show that an image watermark needs both sizes plus a path or data, that text and
// script need some non-whitespace text, and that a date stamp is correct even with empty text;
// only the text kind is editable.
TEST(KVWatermark, IsCorrectWhenItsKindHasWhatItNeeds)
{
    using Setup = std::function<void(KVWatermark &)>;
    struct Case
    {
        const char *name;
        KVWatermarkType type;
        Setup setup;
        bool correct;
    };
    const auto sized = [](KVWatermark &w) {
        w.setImageWidth(100.0);
        w.setImageHeight(50.0);
    };
    const Case cases[] = {
        {"default text", KVWatermarkType::text, [](KVWatermark &) {}, true},
        {"blank text", KVWatermarkType::text, [](KVWatermark &w) { w.setText(QStringLiteral("  \n\t ")); },
            false},
        {"empty text", KVWatermarkType::text, [](KVWatermark &w) { w.setText(QString()); }, false},
        {"text with spaces around", KVWatermarkType::text,
            [](KVWatermark &w) { w.setText(QStringLiteral(" a\n")); }, true},
        {"blank script", KVWatermarkType::script, [](KVWatermark &w) { w.setText(QStringLiteral(" \r\n")); },
            false},
        {"script", KVWatermarkType::script, [](KVWatermark &) {}, true},
        {"date stamp with blank text", KVWatermarkType::datestamp,
            [](KVWatermark &w) { w.setText(QString()); }, true},
        {"image without anything", KVWatermarkType::image, [](KVWatermark &) {}, false},
        {"image with path and sizes", KVWatermarkType::image,
            [&](KVWatermark &w) {
                w.setImagePath(QStringLiteral("/logo.png"));
                sized(w);
            },
            true},
        {"image with data and sizes", KVWatermarkType::image,
            [&](KVWatermark &w) {
                w.setImageData(QByteArray("II*"));
                sized(w);
            },
            true},
        {"image with data but no height", KVWatermarkType::image,
            [](KVWatermark &w) {
                w.setImageData(QByteArray("II*"));
                w.setImageWidth(100.0);
            },
            false},
        {"image with sizes only", KVWatermarkType::image, sized, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark;
        // The type is set before the setup runs, so its setters act on a watermark that is already
        // of the tested kind.
        watermark.setType(c.type);
        c.setup(watermark);
        EXPECT_EQ(watermark.isCorrect(), c.correct);
        EXPECT_EQ(watermark.isEditable(), c.type == KVWatermarkType::text);
    }
}

// deepCopy turns a list of shared watermarks into independent values without posting, and a later
// edit to the original changes no copy.
TEST(KVWatermark, CopiesAreIndependentValuesMadeSilently)
{
    auto shared = std::make_shared<KVWatermark>();
    shared->setText(QStringLiteral("original"));
    // The explicit length of 8 keeps the embedded zero byte, where reading it as a C string would
    // stop.
    shared->setImageData(QByteArray("II*\0data", 8));
    const KVWatermarkList stack = {shared, std::make_shared<KVWatermark>()};

    // Recording starts before copying, so any notification caused by making the copies would be
    // caught.
    ChangeRecorder recorder;
    const std::vector<KVWatermark> copies = deepCopy(stack);
    EXPECT_TRUE(recorder.kinds.empty());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].dictionaryRepresentation(), shared->dictionaryRepresentation());

    shared->setText(QStringLiteral("edited"));
    EXPECT_EQ(copies[0].text(), QStringLiteral("original"));
    // Exactly one notification arrives, and its sender is the edited shared original, not a copy.
    ASSERT_EQ(recorder.senders.size(), 1u);
    EXPECT_EQ(recorder.senders.front(), shared.get());
}
