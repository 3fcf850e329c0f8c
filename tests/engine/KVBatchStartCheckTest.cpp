/*
 * Tests for KVBatchStartCheck, which takes batch settings and a photo count and returns a list of
 * sentences, one per reason the batch may not start, plus firstSerialNumber. The helpers in the
 * anonymous namespace each build a KVSettings with a single group filled in, so every case
 * isolates one check. The first test runs a table in which each case expects either no problem or
 * exactly one containing a given fragment. The second shows several problems reported together.
 * The third swaps in a German string table and compares whole sentences before restoring the
 * bundle.
 */
#include "engine/KVBatchStartCheck.h"

#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "support/EncodedFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {

// The starting-number cases sit at and just below this value: from largest - 2 the third photo
// gets largest - 2 + 2 = largest and fits, while from largest - 1 the third would need largest + 1
// and is refused.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

// Each dimension is optional, so "not set" stays distinct from 0; passing enabled = false shows
// that values are ignored once resize is switched off.
KVSettings resizing(KVResizeType type, std::optional<qint64> width, std::optional<qint64> height,
    std::optional<qint64> percentage, bool enabled = true)
{
    KVSettings settings;
    settings.resizeSettings.setIsResizeEnabled(enabled);
    settings.resizeSettings.resizeType = type;
    settings.resizeSettings.width = width;
    settings.resizeSettings.height = height;
    settings.resizeSettings.percentage = percentage;
    return settings;
}

// Path and stored copy are both optional, and the stored size defaults to 120 × 40; passing {} for
// width and height means no stored size, so the picture's own size is what gets checked.
KVSettings imageWatermark(std::optional<QString> path, std::optional<QByteArray> data = {},
    std::optional<double> width = 120, std::optional<double> height = 40)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setPostsPropertyChangedNotifications(false);
    watermark->setType(KVWatermarkType::image);
    watermark->setImagePath(path);
    watermark->setImageData(data);
    watermark->setImageWidth(width);
    watermark->setImageHeight(height);
    KVSettings settings;
    settings.watermarks = {watermark};
    return settings;
}

// Serves the text, script and datestamp types alike; the text may be blank or empty.
KVSettings textWatermark(KVWatermarkType type, const QString &text)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setPostsPropertyChangedNotifications(false);
    watermark->setType(type);
    watermark->setText(text);
    KVSettings settings;
    settings.watermarks = {watermark};
    return settings;
}

// A watermark of `settings` made to follow the photo's size at `share` of it.
KVSettings followingThePhoto(KVSettings settings, double share, bool follows = true)
{
    // Calls front() on the watermark list, so settings must already hold one; every caller passes
    // the result of imageWatermark or textWatermark.
    settings.watermarks.front()->setSizeProportion(share);
    settings.watermarks.front()->setAdjustsSizeProportionallyToImage(follows);
    return settings;
}

// Starts from default settings and runs the lambda, for groups whose switch is the only thing
// changed.
KVSettings switchedOn(const std::function<void(KVSettings &)> &switchOn)
{
    KVSettings settings;
    switchOn(settings);
    return settings;
}

// An empty start means no starting number is set, which the rename case expects to pass.
KVSettings numberedFrom(std::optional<qint64> start, bool enabled = true)
{
    KVSettings settings;
    settings.renameSettings.setIsRenameEnabled(enabled);
    settings.renameSettings.startingNumber = start;
    return settings;
}

} // namespace

TEST(KVBatchStartCheck, RefusesSettingsThatWouldRunTheBatchForNothing)
{
    testsupport::TempDir dir;
    // The JPEG bytes serve both as a file on disk and as a stored copy that outlives a deleted
    // file.
    const QByteArray jpeg = fixtures::makeJpeg({.width = 32, .height = 16});
    const QString logo = dir.write(QStringLiteral("logo.jpg"), jpeg);
    const QString words = dir.write(QStringLiteral("words.png"), "not a picture at all");
    // These header-only PNGs state large sizes but carry no pixel data, so any refusal must come
    // from the header alone.
    const QString huge = dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({60000, 60000}));
    const QString line = dir.write(QStringLiteral("line.png"), fixtures::pngHeaderOnly({100000, 1}));
    // The truncated PNG is kept as bytes so it can also be handed in as a stored copy with no
    // path.
    const QByteArray cutShort = fixtures::pngCutShort({64, 64});
    const QString cut = dir.write(QStringLiteral("cut.png"), cutShort);
    // dir.file only forms the path; mkfifo then creates a FIFO there, which the cases expect to be
    // reported as unreadable, not missing.
    const QString pipe = dir.file(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    using T = KVResizeType;
    struct Case
    {
        const char *name;
        KVSettings settings;
        // The photo count passed to problems; it matters only to the starting-number check.
        qint64 photos;
        /// A word the one reason holds; none when the batch may start.
        const char *reason;
    };
    // Each reason is a fragment of the sentence; for example "an unused field of 0" passes because
    // byHeight reads only the height, 600, and ignores the width of 0.
    const Case cases[] = {
        {"width 800", resizing(T::byWidth, 800, {}, {}), 3, nullptr},
        {"width 0", resizing(T::byWidth, 0, {}, {}), 3, "width is 0 pixels"},
        {"negative height", resizing(T::byHeight, {}, -20, {}), 3, "height is -20 pixels"},
        {"free size with a negative width", resizing(T::freeSize, -1, 600, {}), 3, "width is -1"},
        {"longest side of height 0", resizing(T::byMaxSize, 800, 0, {}), 3, "height is 0"},
        {"percentage -50", resizing(T::percentage, {}, {}, -50), 3, "percentage is -50 %"},
        {"percentage 1", resizing(T::percentage, {}, {}, 1), 3, nullptr},
        {"an unused field of 0", resizing(T::byHeight, 0, 600, {}), 3, nullptr},
        {"resize off after width 0", resizing(T::byWidth, 0, {}, {}, false), 3, nullptr},
        // A resize switched on without the values its type needs would leave every photo as it is.
        {"no width", resizing(T::byWidth, {}, 600, 50), 3, "width is not set"},
        {"no height", resizing(T::byHeight, 800, {}, 50), 3, "height is not set"},
        {"no percentage", resizing(T::percentage, 800, 600, {}), 3, "percentage is not set"},
        {"free size without a height", resizing(T::freeSize, 800, {}, {}), 3, "height is not set"},
        {"longest side without a width", resizing(T::byMaxSize, {}, 600, {}), 3, "width is not set"},
        {"resize off without values", resizing(T::byWidth, {}, {}, {}, false), 3, nullptr},
        {"picture in place", imageWatermark(logo), 3, nullptr},
        {"picture missing", imageWatermark(dir.file(QStringLiteral("gone.png"))), 3, "is missing"},
        {"picture not an image", imageWatermark(words), 3, "cannot be read"},
        {"picture is a pipe", imageWatermark(pipe), 3, "cannot be read"},
        {"stored copy, file gone", imageWatermark(dir.file(QStringLiteral("gone.png")), jpeg), 3, nullptr},
        {"damaged stored copy, no file", imageWatermark({}, QByteArray("garbage")), 3, "cannot be read"},
        {"picture of width 0", imageWatermark(logo, {}, 0, 40), 3, "0 × 40 pixels"},
        // Refused from the header alone: these pictures hold no pixels that could be decoded.
        {"picture beyond the limit", imageWatermark(huge), 3, "60000 × 60000 pixels"},
        {"picture wider than the limit", imageWatermark(line), 3, "100000 × 1 pixels"},
        {"picture cut short", imageWatermark(cut), 3, "damaged or cut short"},
        {"stored copy cut short, no file", imageWatermark({}, cutShort), 3, "damaged or cut short"},
        // Without a stored size the batch draws the picture at its own size, so it is checked too.
        {"no stored size, picture in place", imageWatermark(logo, {}, {}, {}), 3, nullptr},
        {"no stored size, picture missing", imageWatermark(dir.file(QStringLiteral("gone.png")), {}, {}, {}),
            3, "is missing"},
        {"no stored size, picture cut short", imageWatermark(cut, {}, {}, {}), 3, "damaged or cut short"},
        // An image watermark without a picture would be left out of every photo.
        {"no picture chosen", imageWatermark({}), 3, "has no picture"},
        {"no picture chosen, no stored size", imageWatermark({}, {}, {}, {}), 3, "has no picture"},
        {"an empty stored copy and no path", imageWatermark(QString(), QByteArray()), 3, "has no picture"},
        // What the engine leaves out on purpose.
        {"blank text watermark", textWatermark(KVWatermarkType::text, QStringLiteral(" \n")), 3, nullptr},
        {"blank script watermark", textWatermark(KVWatermarkType::script, QString()), 3, nullptr},
        {"date stamp", textWatermark(KVWatermarkType::datestamp, QString()), 3, nullptr},
        // A mark that follows the photo at no share of it would draw nothing on any photo.
        {"text at a share of 0",
            followingThePhoto(textWatermark(KVWatermarkType::text, QStringLiteral("\u00a9 Studio")), 0), 3,
            "\u201c\u00a9 Studio\u201d keeps its size in proportion to each photo at 0 %"},
        {"text at a negative share",
            followingThePhoto(textWatermark(KVWatermarkType::text, QStringLiteral("Studio")), -0.25), 3,
            "at -25 %"},
        {"script at a share of 0",
            followingThePhoto(textWatermark(KVWatermarkType::script, QStringLiteral("Proof")), 0), 3,
            "script watermark \u201cProof\u201d"},
        {"date stamp at a share of 0", followingThePhoto(textWatermark(KVWatermarkType::datestamp, {}), 0), 3,
            "date stamp keeps its size"},
        {"image at a share of 0", followingThePhoto(imageWatermark(logo), 0), 3, "at 0 %"},
        {"text at a share of 0.3",
            followingThePhoto(textWatermark(KVWatermarkType::text, QStringLiteral("Studio")), 0.3), 3,
            nullptr},
        {"a share of 0 not followed",
            followingThePhoto(textWatermark(KVWatermarkType::text, QStringLiteral("Studio")), 0, false), 3,
            nullptr},
        {"blank text at a share of 0",
            followingThePhoto(textWatermark(KVWatermarkType::text, QStringLiteral(" ")), 0), 3, nullptr},
        {"rename without a name or a number", numberedFrom({}), 3, nullptr},
        {"metadata keeping every kind",
            switchedOn([](KVSettings &s) { s.metadataSettings.setIsMetadataEnabled(true); }), 3, nullptr},
        {"format keeping the type",
            switchedOn([](KVSettings &s) { s.formatSettings.setIsFormatEnabled(true); }), 3, nullptr},
        {"optimise", switchedOn([](KVSettings &s) { s.optimizeSettings.setIsOptimizeEnabled(true); }), 3,
            nullptr},
        {"numbers up to the largest", numberedFrom(largest - 2), 3, nullptr},
        {"numbers beyond the largest", numberedFrom(largest - 1), 3, "starting number"},
        {"the largest number for one photo", numberedFrom(largest), 1, nullptr},
        {"the smallest number", numberedFrom(std::numeric_limits<qint64>::min()), 3, nullptr},
        {"a huge number with rename off", numberedFrom(largest, false), 3, nullptr},
    };
    for (const Case &c : cases) {
        // Names the failing case in gtest output, since every case runs inside one test.
        SCOPED_TRACE(c.name);
        const QStringList problems = KVBatchStartCheck::problems(c.settings, c.photos);
        if (!c.reason) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            continue;
        }
        // Exactly one problem is required, so a case also fails when some unrelated check fires
        // alongside the expected one.
        ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
        // Only a substring is compared, so the sentence may be reworded around the fragment.
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.reason))) << problems[0].toStdString();
    }
}

TEST(KVBatchStartCheck, EveryProblemIsNamedAtOnce)
{
    // Four faults at once: a missing picture, a width of 0, a height of -5, and a starting number
    // of largest with 2 photos, where the second would need largest + 1.
    KVSettings settings = imageWatermark(QStringLiteral("/nonexistent/logo.png"));
    settings.resizeSettings = resizing(KVResizeType::freeSize, 0, -5, {}).resizeSettings;
    settings.renameSettings = numberedFrom(largest).renameSettings;
    // Expects one sentence per fault, so the check keeps going after the first problem it finds.
    EXPECT_EQ(KVBatchStartCheck::problems(settings, 2).size(), 4);
    // With rename on, the starting number itself is returned; with rename off or no number set,
    // the result is 0.
    EXPECT_EQ(KVBatchStartCheck::firstSerialNumber(settings), largest);
    EXPECT_EQ(KVBatchStartCheck::firstSerialNumber(numberedFrom(7, false)), 0);
    EXPECT_EQ(KVBatchStartCheck::firstSerialNumber(numberedFrom({})), 0);
}

// Every refusal is a sentence of the string table, in the user's language.
TEST(KVBatchStartCheck, RefusalsAreSentencesOfTheStringTable)
{
    testsupport::TempDir dir;
    // The English table is copied in from the resources so that the temporary bundle holds both
    // languages.
    dir.write(QStringLiteral("l10n/en.lproj/Localizable.strings"),
        testsupport::readFile(QStringLiteral(":/l10n/en.lproj/Localizable.strings")));
    // Printf-style placeholders: %lld for 64-bit numbers, %@ for strings, %d for the picture size;
    // %% yields a single literal % sign.
    dir.write(QStringLiteral("l10n/de.lproj/Localizable.strings"),
        "\"alert.batchCannotStart.resizeWidth\" = \"Breite %lld\";\n"
        "\"alert.batchCannotStart.resizeHeight\" = \"H\u00f6he %lld\";\n"
        "\"alert.batchCannotStart.resizePercentage\" = \"Prozent %lld\";\n"
        "\"alert.batchCannotStart.resizeWidthMissing\" = \"Keine Breite\";\n"
        "\"alert.batchCannotStart.resizeHeightMissing\" = \"Keine H\u00f6he\";\n"
        "\"alert.batchCannotStart.resizePercentageMissing\" = \"Kein Prozentwert, mindestens 1 %%\";\n"
        "\"alert.batchCannotStart.pictureNotChosen\" = \"Kein Bild gew\u00e4hlt\";\n"
        "\"alert.batchCannotStart.imageWatermarkSize\" = \"Bildgr\u00f6\u00dfe %@: %@ x %@\";\n"
        "\"alert.batchCannotStart.pictureMissing\" = \"Bild fehlt: %@\";\n"
        "\"alert.batchCannotStart.pictureUnreadable\" = \"Bild unlesbar: %@\";\n"
        "\"alert.batchCannotStart.pictureTooLarge\" = \"Bild zu gro\u00df: %@, %d x %d\";\n"
        "\"alert.batchCannotStart.pictureDamaged\" = \"Bild besch\u00e4digt: %@\";\n"
        "\"alert.batchCannotStart.pictureStoredInPreset\" = \"(im Preset)\";\n"
        "\"alert.batchCannotStart.startingNumber\" = \"Startnummer %lld, %lld Fotos, h\u00f6chstens "
        "%lld\";\n");
    // cleanNativeBundle is called here and again after the restore at the end, bracketing the
    // German bundle.
    Localizer::cleanNativeBundle();
    // The bundle is rooted at the temporary folder with German as its only preferred language.
    platform::Bundle::setMainForTesting(std::make_shared<platform::Bundle>(dir.path(), QStringList {"de"}));
    const QString logo =
        dir.write(QStringLiteral("logo.jpg"), fixtures::makeJpeg({.width = 32, .height = 16}));
    const QString words = dir.write(QStringLiteral("words.png"), "not a picture at all");
    const QString huge = dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({60000, 60000}));
    const QString gone = dir.file(QStringLiteral("gone.png"));
    using T = KVResizeType;
    const struct
    {
        const char *name;
        KVSettings settings;
        QString sentence;
    } cases[] = {
        {"width", resizing(T::byWidth, 0, {}, {}), QStringLiteral("Breite 0")},
        {"height", resizing(T::byHeight, {}, -20, {}), QStringLiteral("H\u00f6he -20")},
        {"percentage", resizing(T::percentage, {}, {}, -50), QStringLiteral("Prozent -50")},
        {"no width", resizing(T::byWidth, {}, {}, {}), QStringLiteral("Keine Breite")},
        {"no height", resizing(T::byHeight, {}, {}, {}), QStringLiteral("Keine H\u00f6he")},
        {"no percentage", resizing(T::percentage, {}, {}, {}),
            QStringLiteral("Kein Prozentwert, mindestens 1 %")},
        {"no picture", imageWatermark({}), QStringLiteral("Kein Bild gew\u00e4hlt")},
        {"mark size", imageWatermark(logo, {}, 0, 40),
            QStringLiteral("Bildgr\u00f6\u00dfe %1: 0 x 40").arg(logo)},
        {"missing", imageWatermark(gone), QStringLiteral("Bild fehlt: %1").arg(gone)},
        {"unreadable", imageWatermark(words), QStringLiteral("Bild unlesbar: %1").arg(words)},
        {"too large", imageWatermark(huge), QStringLiteral("Bild zu gro\u00df: %1, 60000 x 60000").arg(huge)},
        {"damaged stored copy", imageWatermark({}, fixtures::pngCutShort({64, 64})),
            QStringLiteral("Bild besch\u00e4digt: (im Preset)")},
        {"starting number", numberedFrom(largest),
            QStringLiteral("Startnummer %1, 3 Fotos, h\u00f6chstens %1").arg(largest)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is checked with 3 photos, and the whole list must equal exactly one sentence.
        EXPECT_EQ(KVBatchStartCheck::problems(c.settings, 3), QStringList {c.sentence});
    }
    // The main bundle is reset to null so that later tests do not pick up the German table.
    platform::Bundle::setMainForTesting(nullptr);
    Localizer::cleanNativeBundle();
}
