/*
 * Tests how a KVWatermark turns into a property-list dictionary and back again. Each test builds
 * either a watermark or a hand-made QVariantMap and passes it through dictionaryRepresentation or
 * the QVariantMap constructor. It then checks which keys appear, which stored values survive, and
 * which fall back to the values of a freshly built KVWatermark. The image cases also check how
 * stored or on-disk pictures become data that isTiff accepts. The last test checks that building
 * from a dictionary posts no notification.
 */
#include "model/KVWatermark.h"

#include "platform/ArchivedColor.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Key = KVWatermarkDefaultsKeys;

namespace {

// Builds a stored dictionary from typed keys, turning each key into its string with rawValue; a
// repeated key keeps its last value because QVariantMap::insert replaces an existing entry.
QVariantMap dict(std::initializer_list<std::pair<Key, QVariant>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(rawValue(key), value);
    return map;
}

// Encodes a solid width by height picture as PNG bytes in memory; the tests use the result both as
// stored data and, once written to disk, as a real file, e.g. pngBytes(6, 4) for a 6 by 4 logo.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 10, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Is false for an absent optional and for empty bytes, and true only when the data starts with one
// of the two prefixes; it is used where the converted bytes cannot be predicted exactly, so only
// their start is compared.
bool isTiff(const std::optional<QByteArray> &data)
{
    return data && (data->startsWith("II*") || data->startsWith("MM"));
}

// The cases below expect each of these values, when stored, to be replaced by a default or
// dropped.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

// Writes each kind of watermark to a real plist file and reads it back; because the restored
// dictionary must equal the written one, every key dictionaryRepresentation emits has to survive
// file encoding, including a negative origin, a two-line text with a non-ASCII sign and raw image
// bytes.
TEST(KVWatermarkDictionary, EveryTypeRoundTripsThroughThePresetFile)
{
    const testsupport::TempDir dir;
    // Starts with a prefix isTiff accepts, and the restored imageData is expected to equal these 4
    // + 60 = 64 bytes exactly.
    const QByteArray tiff = QByteArray("II*\0", 4) + QByteArray(60, '\x07');

    KVWatermark text;
    text.setOpacity(0.35);
    text.setRelativePosition(QPointF(0.97, -0.25));
    text.setRotationAngle(-12.5);
    text.setAdjustsSizeProportionallyToImage(true);
    text.setIsProportionalToWidth(false);
    text.setSizeProportion(0.125);
    text.setText(QStringLiteral("© 2026 Studio\nline two"));
    text.setFontName(QStringLiteral("LiberationSans-Bold"));
    text.setFontSize(33.3);
    text.setFontColor({0.1f, 0.2f, 0.3f, 0.4f});
    text.setIsUnderline(true);

    KVWatermark image;
    image.setType(KVWatermarkType::image);
    // The path names a file that is never created, so the restored imageData can only match
    // because the data itself was stored.
    image.setImagePath(dir.file(QStringLiteral("gone.png")));
    image.setImageWidth(400.0);
    image.setImageHeight(200.5);
    image.setImageData(tiff);
    image.setConstrainsImageProportions(false);

    KVWatermark date;
    date.setType(KVWatermarkType::datestamp);
    date.setDateStyle(4);

    KVWatermark script;
    script.setType(KVWatermarkType::script);
    script.setText(QStringLiteral("PROOF"));
    script.setRotationAngle(30);

    // All four cases share one file path, so each iteration overwrites the previous plist before
    // reading it.
    for (const KVWatermark *original : {&text, &image, &date, &script}) {
        SCOPED_TRACE(int(original->type()));
        const QVariantMap stored = original->dictionaryRepresentation();
        const QString path = dir.file(QStringLiteral("watermark.plist"));
        ASSERT_TRUE(platform::PropertyList::writeFile(stored, path));
        const std::optional<QVariant> reread = platform::PropertyList::readFile(path);
        ASSERT_TRUE(reread.has_value());
        const KVWatermark restored(reread->toMap());
        EXPECT_EQ(restored.dictionaryRepresentation(), stored);
        EXPECT_EQ(restored.type(), original->type());
        EXPECT_EQ(restored.fontColor(), original->fontColor());
        EXPECT_EQ(restored.relativePosition(), original->relativePosition());
        EXPECT_EQ(restored.imageData(), original->imageData());
        // Whatever the source watermark had, a watermark read from a dictionary is expected to
        // have both notification switches on.
        EXPECT_TRUE(restored.postsPropertyChangedNotifications());
        EXPECT_TRUE(restored.postsSizeChangedNotifications());
    }
}

// Checks the exact key set: the thirteen keys in always appear for every watermark, and the other
// keys appear only for fields that hold a value.
TEST(KVWatermarkDictionary, OptionalKeysAreWrittenOnlyWhenTheirFieldsAreSet)
{
    const QStringList always = {"adjustsSizeProportionally", "constrainsImageProportions", "dateStyle",
        "fontSize", "isProportionalToWidth", "isUnderline", "opacity", "postScriptFontName", "rotationAngle",
        "sizeProportion", "text", "textColor", "type"};
    using Setup = std::function<void(KVWatermark &)>;
    struct Case
    {
        const char *name;
        Setup setup;
        QStringList extra;
    };
    // Position is written as a pair even at (0, 0), so presence and not value decides; a width
    // alone writes neither size key, so the sizes appear only together; an empty data array still
    // counts as set and is written along with the path.
    const Case cases[] = {
        {"defaults", [](KVWatermark &) {}, {}},
        {"position", [](KVWatermark &w) { w.setRelativePosition(QPointF(0, 0)); }, {"originX", "originY"}},
        {"width without height", [](KVWatermark &w) { w.setImageWidth(10.0); }, {}},
        {"both sizes",
            [](KVWatermark &w) {
                w.setImageWidth(10.0);
                w.setImageHeight(5.0);
            },
            {"imageHeight", "imageWidth"}},
        {"path and data",
            [](KVWatermark &w) {
                w.setImagePath(QStringLiteral("/x.png"));
                w.setImageData(QByteArray());
            },
            {"imageData", "imagePath"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark;
        c.setup(watermark);
        // Sorting gives the order QVariantMap::keys returns, so the lists can be compared
        // directly.
        QStringList expected = always + c.extra;
        expected.sort();
        EXPECT_EQ(watermark.dictionaryRepresentation().keys(), expected);
    }
    const QVariantMap defaults = KVWatermark().dictionaryRepresentation();
    // Integral settings are expected as 64-bit integers and flags as booleans; the cases further
    // down feed qint64 values to match.
    EXPECT_EQ(defaults.value("type").typeId(), QMetaType::LongLong);
    EXPECT_EQ(defaults.value("dateStyle").typeId(), QMetaType::LongLong);
    EXPECT_EQ(defaults.value("opacity").typeId(), QMetaType::Double);
    EXPECT_EQ(defaults.value("isUnderline").typeId(), QMetaType::Bool);
    // The colour is stored as archived bytes, and decoding the default's bytes must give
    // defaultTextColor exactly.
    EXPECT_EQ(platform::ArchivedColor::decode(defaults.value("textColor").toByteArray()),
        KVWatermark::defaultTextColor());
}

// Each case stores one unusable or borderline value and checks what the constructor keeps: the
// value, a default, or no value at all.
TEST(KVWatermarkDictionary, UnusableValuesFallBackToTheirDefaults)
{
    using Check = std::function<void(const KVWatermark &)>;
    struct Case
    {
        const char *name;
        QVariantMap dictionary;
        Check check;
    };
    // A default-built watermark, whose dictionary the empty-dictionary case must match key for
    // key.
    const KVWatermark defaults;
    const QByteArray red = platform::ArchivedColor::encode({1, 0, 0, 1});
    // Type accepts numbers and booleans and drops any fraction, e.g. 3.9 gives 3 (script) and true
    // gives 1 (image); 7 and -1 name no kind and give text, and a string is ignored even when it
    // spells a valid number. Opacity is not clamped, so 1.7 is kept, while a string or NaN gives
    // 0.8. Origins are read only as a finite pair, so one key alone, NaN or infinity leaves no
    // position.
    const Case cases[] = {
        {"empty dictionary", {},
            [&](const KVWatermark &w) {
                EXPECT_EQ(w.dictionaryRepresentation(), defaults.dictionaryRepresentation());
                EXPECT_EQ(w.text(), QStringLiteral("Your watermark"));
            }},
        {"type 7", dict({{Key::type, qint64(7)}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::text); }},
        {"type -1", dict({{Key::type, qint64(-1)}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::text); }},
        {"type 2", dict({{Key::type, qint64(2)}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::datestamp); }},
        {"type 3.9 rounds towards zero", dict({{Key::type, 3.9}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::script); }},
        {"type true", dict({{Key::type, true}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::image); }},
        {"type as a string", dict({{Key::type, QStringLiteral("2")}}),
            [](const auto &w) { EXPECT_EQ(w.type(), KVWatermarkType::text); }},
        {"opacity as a string", dict({{Key::opacity, QStringLiteral("0.5")}}),
            [](const auto &w) { EXPECT_EQ(w.opacity(), 0.8); }},
        {"opacity NaN", dict({{Key::opacity, notANumber}}),
            [](const auto &w) { EXPECT_EQ(w.opacity(), 0.8); }},
        {"opacity above 1 is kept", dict({{Key::opacity, 1.7}}),
            [](const auto &w) { EXPECT_EQ(w.opacity(), 1.7); }},
        {"opacity integer", dict({{Key::opacity, qint64(1)}}),
            [](const auto &w) { EXPECT_EQ(w.opacity(), 1.0); }},
        {"originX without originY", dict({{Key::originX, 0.5}}),
            [](const auto &w) { EXPECT_FALSE(w.relativePosition()); }},
        {"both origins", dict({{Key::originX, 0.25}, {Key::originY, qint64(1)}}),
            [](const auto &w) { EXPECT_EQ(w.relativePosition(), QPointF(0.25, 1.0)); }},
        {"NaN origin", dict({{Key::originX, 0.25}, {Key::originY, notANumber}}),
            [](const auto &w) { EXPECT_FALSE(w.relativePosition()); }},
        {"infinite origin", dict({{Key::originX, infinity}, {Key::originY, 0.5}}),
            [](const auto &w) { EXPECT_FALSE(w.relativePosition()); }},
        {"infinite rotation", dict({{Key::rotationAngle, -infinity}}),
            [](const auto &w) { EXPECT_EQ(w.rotationAngle(), 0); }},
        {"flags from numbers",
            dict({{Key::isUnderline, qint64(2)}, {Key::isProportionalToWidth, 0.0},
                {Key::adjustsSizeProportionally, 0.5}, {Key::constrainsImageProportions, false}}),
            [](const auto &w) {
                // Numbers act as flags by being non-zero: 2 and 0.5 turn a flag on and 0.0 turns
                // it off; in the next case a string such as NO is not read at all, so the default
                // true stays.
                EXPECT_TRUE(w.isUnderline());
                EXPECT_FALSE(w.isProportionalToWidth());
                EXPECT_TRUE(w.adjustsSizeProportionallyToImage());
                EXPECT_FALSE(w.constrainsImageProportions());
            }},
        {"flag as a string", dict({{Key::isProportionalToWidth, QStringLiteral("NO")}}),
            [](const auto &w) { EXPECT_TRUE(w.isProportionalToWidth()); }},
        {"text not a string", dict({{Key::text, qint64(5)}}),
            [](const auto &w) { EXPECT_EQ(w.text(), QStringLiteral("Your watermark")); }},
        {"empty text is kept", dict({{Key::text, QString()}}),
            [](const auto &w) { EXPECT_TRUE(w.text().isEmpty()); }},
        {"a huge text is cut to the longest a watermark holds",
            dict({{Key::text, QStringLiteral("huge ").repeated(1'000'000)}}),
            [](const auto &w) {
                // Exactly maximumTextLength / 5 copies of the five-unit string survive only if the
                // limit is a multiple of 5; with a remainder r, the cut would also keep r whole
                // letters of the next copy.
                EXPECT_EQ(w.text(), QStringLiteral("huge ").repeated(KVWatermark::maximumTextLength / 5));
            }},
        {"installed font kept exactly", dict({{Key::postScriptFontName, QStringLiteral("DejaVuSans-Bold")}}),
            [](const auto &w) { EXPECT_EQ(w.fontName(), QStringLiteral("DejaVuSans-Bold")); }},
        {"font not installed", dict({{Key::postScriptFontName, QStringLiteral("Helvetica-Light")}}),
            [](const auto &w) { EXPECT_EQ(w.fontName(), QStringLiteral("ArialMT")); }},
        {"font name in other case", dict({{Key::postScriptFontName, QStringLiteral("dejavusans-bold")}}),
            [](const auto &w) { EXPECT_EQ(w.fontName(), QStringLiteral("ArialMT")); }},
        {"font size 0", dict({{Key::fontSize, 0.0}}), [](const auto &w) { EXPECT_EQ(w.fontSize(), 48); }},
        {"negative font size", dict({{Key::fontSize, qint64(-3)}}),
            [](const auto &w) { EXPECT_EQ(w.fontSize(), 48); }},
        {"infinite font size", dict({{Key::fontSize, infinity}}),
            [](const auto &w) { EXPECT_EQ(w.fontSize(), 48); }},
        {"font size 12.5", dict({{Key::fontSize, 12.5}}),
            [](const auto &w) { EXPECT_EQ(w.fontSize(), 12.5); }},
        {"archived colour", dict({{Key::textColor, red}}),
            [](const auto &w) {
                // An archived colour decodes to its exact components, while bytes that do not
                // decode, or a value that is not data at all, give defaultTextColor.
                EXPECT_EQ(w.fontColor(), (platform::SRGBColor {1, 0, 0, 1}));
            }},
        {"random colour bytes",
            dict({{Key::textColor, QByteArray("\x04\x0bstreamtyped\x81\xe8\x03garbage")}}),
            [](const auto &w) { EXPECT_EQ(w.fontColor(), KVWatermark::defaultTextColor()); }},
        {"colour not data", dict({{Key::textColor, QStringLiteral("red")}}),
            [](const auto &w) { EXPECT_EQ(w.fontColor(), KVWatermark::defaultTextColor()); }},
        {"date style 4", dict({{Key::dateStyle, qint64(4)}}),
            [](const auto &w) { EXPECT_EQ(w.dateStyle(), 4); }},
        {"date style 0", dict({{Key::dateStyle, qint64(0)}}),
            [](const auto &w) { EXPECT_EQ(w.dateStyle(), 0); }},
        {"date style 99", dict({{Key::dateStyle, qint64(99)}}),
            [](const auto &w) { EXPECT_EQ(w.dateStyle(), 1); }},
        {"negative date style", dict({{Key::dateStyle, qint64(-1)}}),
            [](const auto &w) { EXPECT_EQ(w.dateStyle(), 1); }},
        {"date style 2.5", dict({{Key::dateStyle, 2.5}}), [](const auto &w) { EXPECT_EQ(w.dateStyle(), 2); }},
    };
    // The cases above also fix that a font name must match an installed font exactly, letter case
    // included, or it becomes ArialMT. A font size must be positive and finite, or it becomes 48.
    // A date style keeps 0 and 4, truncates 2.5 to 2, and gives 1 for 99 or -1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own watermark straight from its map, so no value carries over
        // between cases.
        c.check(KVWatermark(c.dictionary));
    }
}

// Checks that image path, data and sizes are read as one group, and how stored or on-disk pictures
// are turned into data.
TEST(KVWatermarkDictionary, ImageFieldsAreReadTogetherWithThePicture)
{
    const testsupport::TempDir dir;
    const QByteArray png = pngBytes(6, 4);
    // Writes the PNG into the temporary folder; pngFile is its full path, used by the cases that
    // need a real file to read.
    const QString pngFile = dir.write(QStringLiteral("logo.png"), png);
    const QByteArray bigEndianTiff = QByteArray("MM\0*", 4) + QByteArray(20, '\x01');
    // Starts like PNG data but cannot be decoded; the case below expects it kept exactly as stored
    // rather than dropped.
    const QByteArray notAnImage("\x89PNG but broken");

    using Check = std::function<void(const KVWatermark &)>;
    struct Case
    {
        const char *name;
        QVariantMap dictionary;
        Check check;
    };
    // Width and height are kept only as a positive, finite pair, so one missing, zero or NaN drops
    // both. Sizes with neither a path nor data are dropped too, while a path whose file is missing
    // still keeps them. A path stored as bytes instead of a string is ignored.
    const Case cases[] = {
        // An old preset may have kept the picture without the file it came from.
        {"data and sizes without a path",
            dict({{Key::type, qint64(1)}, {Key::imageData, png}, {Key::imageWidth, 10.0},
                {Key::imageHeight, 5.0}}),
            [](const KVWatermark &w) {
                // There is no path, yet the PNG is converted and the sizes kept, which is enough
                // for isCorrect of an image watermark.
                EXPECT_FALSE(w.imagePath());
                EXPECT_TRUE(isTiff(w.imageData()));
                EXPECT_EQ(w.imageWidth(), 10.0);
                EXPECT_EQ(w.imageHeight(), 5.0);
                EXPECT_TRUE(w.isCorrect());
            }},
        {"path of the wrong kind", dict({{Key::imagePath, QByteArray("/x.png")}, {Key::imageData, png}}),
            [](const KVWatermark &w) {
                EXPECT_FALSE(w.imagePath());
                EXPECT_TRUE(isTiff(w.imageData()));
            }},
        {"sizes without a picture",
            dict({{Key::type, qint64(1)}, {Key::imageWidth, 10.0}, {Key::imageHeight, 5.0}}),
            [](const KVWatermark &w) { EXPECT_FALSE(w.imagePath() || w.imageData() || w.imageWidth()); }},
        {"text watermark with a path and sizes",
            dict({{Key::type, qint64(0)}, {Key::imagePath, QStringLiteral("/nowhere/x.png")},
                {Key::imageWidth, 10.0}, {Key::imageHeight, qint64(5)}}),
            [](const KVWatermark &w) {
                // The missing file leaves the path and both sizes, including an integer height
                // read as 5.0, but no data, even though the watermark is of the text kind.
                EXPECT_EQ(w.imagePath(), QStringLiteral("/nowhere/x.png"));
                EXPECT_FALSE(w.imageData()); // the file does not exist
                EXPECT_EQ(w.imageWidth(), 10.0);
                EXPECT_EQ(w.imageHeight(), 5.0);
            }},
        {"only one size", dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageWidth, 10.0}}),
            [](const KVWatermark &w) { EXPECT_FALSE(w.imageWidth() || w.imageHeight()); }},
        {"a size of 0",
            dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageWidth, 10.0},
                {Key::imageHeight, 0.0}}),
            [](const KVWatermark &w) { EXPECT_FALSE(w.imageWidth() || w.imageHeight()); }},
        {"a NaN size",
            dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageWidth, notANumber},
                {Key::imageHeight, 3.0}}),
            [](const KVWatermark &w) { EXPECT_FALSE(w.imageWidth() || w.imageHeight()); }},
        {"PNG data becomes TIFF", dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageData, png}}),
            [](const KVWatermark &w) { EXPECT_TRUE(isTiff(w.imageData())); }},
        {"TIFF-like data kept byte for byte",
            dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageData, bigEndianTiff}}),
            [&](const KVWatermark &w) { EXPECT_EQ(w.imageData(), bigEndianTiff); }},
        {"undecodable data kept as stored",
            dict({{Key::imagePath, QStringLiteral("/x.png")}, {Key::imageData, notAnImage}}),
            [&](const KVWatermark &w) { EXPECT_EQ(w.imageData(), notAnImage); }},
        {"empty data kept", dict({{Key::imagePath, pngFile}, {Key::imageData, QByteArray()}}),
            [](const KVWatermark &w) { EXPECT_EQ(w.imageData(), QByteArray()); }},
        {"no data: the file's TIFF form", dict({{Key::imagePath, pngFile}}),
            [](const KVWatermark &w) { EXPECT_TRUE(isTiff(w.imageData())); }},
        {"no data and a folder", dict({{Key::imagePath, dir.path()}}),
            [](const KVWatermark &w) { EXPECT_FALSE(w.imageData()); }},
    };
    // PNG data is converted, while data with the other header, or that cannot be decoded, is kept
    // byte for byte; an empty array is kept rather than replaced from the file; with no data key
    // the file is read and converted, and a folder path gives no data.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(KVWatermark(c.dictionary));
    }
}

// Builds a watermark from a dictionary while an observer counts notifications, and expects none to
// arrive.
TEST(KVWatermarkDictionary, ReadingPostsNothing)
{
    // Starts from a complete default dictionary and adds a path, so the reading covers an image
    // path as well.
    QVariantMap stored = KVWatermark().dictionaryRepresentation();
    stored.insert(QStringLiteral("imagePath"), QStringLiteral("/x.png"));
    int posted = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    const auto token =
        center.addObserver(QString(), nullptr, [&posted](const platform::Notification &) { ++posted; });
    const KVWatermark restored(stored);
    // Removed before checking and before posted goes out of scope, so later posts cannot write
    // through a dangling reference.
    center.removeObserver(token);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(restored.imagePath(), QStringLiteral("/x.png"));
}
