/*
 * Tests the property-list reader and writer. Values written by toXml and read back by fromXml must
 * keep both their value and their exact type. Documents laid out by other writers must parse, and
 * malformed input or files that are not regular must be refused with a message. A failed writeFile
 * must leave any existing file as it was. The typed accessors in plist coerce a stored value only
 * where nothing is lost, and readDictionary salvages the readable entries of a damaged root
 * dictionary while reporting that the reading is incomplete.
 */
#include "platform/PropertyList.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

using namespace platform;

namespace {

// Builds one root dictionary holding each kind of value the format can store: the qint64 extremes,
// a real that is a whole number, a very small real, text with markup characters and non-ASCII
// letters, a null QString, a UTC date, and bytes given with an explicit length so the embedded
// zero byte is kept.
QVariantMap everyType()
{
    return {
        {QStringLiteral("bool"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("int"), qint64(-42)},
        {QStringLiteral("big"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("small"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("real"), 0.8},
        {QStringLiteral("whole real"), 3.0},
        {QStringLiteral("tiny"), 1e-300},
        {QStringLiteral("string"), QStringLiteral("a <b> & \"c\" ünï 😀")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 12), QTime(16, 31, 15), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff bytes", 9)},
        {QStringLiteral("array"), QVariantList {qint64(1), QStringLiteral("two"), QVariantList {}}},
        {QStringLiteral("dict"), QVariantMap {{QStringLiteral("nested"), 2.5}}},
    };
}

// Failures are reported with EXPECT rather than ASSERT, so the caller still gets a value back (an
// invalid QVariant on failure) and its own checks run, with the parser's error attached to the
// message.
QVariant roundTrip(const QVariant &value)
{
    const std::optional<QByteArray> xml = PropertyList::toXml(value);
    EXPECT_TRUE(xml.has_value());
    QString error;
    // If toXml failed, an empty document is parsed instead; fromXml refuses it (see the empty case
    // in MalformedDocumentsAreRefused), so the failure shows up here with a reason.
    const std::optional<QVariant> back = PropertyList::fromXml(xml.value_or(QByteArray()), &error);
    EXPECT_TRUE(back.has_value()) << error.toStdString();
    return back.value_or(QVariant());
}

} // namespace

TEST(PropertyList, RoundTripKeepsEveryValueAndItsExactType)
{
    const QVariantMap original = everyType();
    const QVariantMap back = roundTrip(original).toMap();
    // Comparing the key lists first catches entries that were dropped or added; the per-key loop
    // below then only has to look at values.
    ASSERT_EQ(back.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        const QVariant &got = back.value(it.key());
        SCOPED_TRACE(it.key().toStdString());
        // The type is checked on its own because numeric QVariants of different types, such as
        // qint64 3 and double 3.0, can compare equal.
        EXPECT_EQ(got.typeId(), it.value().typeId());
        EXPECT_EQ(got, it.value());
    }
    // 3.0 must stay a real, not turn into the integer 3.
    EXPECT_EQ(back.value(QStringLiteral("whole real")).typeId(), QMetaType::Double);
}

// NaN and the infinities have no ordinary decimal spelling, so the writer has to emit some form
// for them that the reader accepts. NaN is checked with isnan because it never equals itself.
TEST(PropertyList, NonFiniteRealsSurvive)
{
    const QVariantList values {std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const QVariantList back = roundTrip(values).toList();
    ASSERT_EQ(back.size(), 3);
    EXPECT_TRUE(std::isnan(back[0].toDouble()));
    EXPECT_EQ(back[1].toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(back[2].toDouble(), -std::numeric_limits<double>::infinity());
}

TEST(PropertyList, ReadsDocumentsWrittenByOtherTools)
{
    // Laid out as other writers do it: a DOCTYPE, tabs and line breaks between elements,
    // hexadecimal and plus-signed integers, an exponent real, base64 data split over lines with
    // whitespace around it, and self-closed empty elements.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key>
	<string>Studio</string>
	<key>hex</key><integer>0x10</integer>
	<key>plus</key><integer>+7</integer>
	<key>real</key><real>1E3</real>
	<key>unsigned</key><integer>18446744073709551615</integer>
	<key>data</key>
	<data>
	AAEC
	/w==
	</data>
	<key>empty</key><string/>
	<key>list</key><array/>
</dict>
</plist>)";
    QString error;
    const std::optional<QVariant> root = PropertyList::fromXml(xml, &error);
    ASSERT_TRUE(root) << error.toStdString();
    const QVariantMap map = root->toMap();
    EXPECT_EQ(map.value(QStringLiteral("name")).toString(), QStringLiteral("Studio"));
    EXPECT_EQ(map.value(QStringLiteral("hex")).toLongLong(), 16);
    EXPECT_EQ(map.value(QStringLiteral("plus")).toLongLong(), 7);
    EXPECT_EQ(map.value(QStringLiteral("real")).toDouble(), 1000.0);
    EXPECT_EQ(map.value(QStringLiteral("unsigned")).toLongLong(), -1); // two's complement of 2^64 - 1
    EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    // An empty self-closed string must still come back typed as a string, not as an invalid
    // QVariant.
    EXPECT_EQ(map.value(QStringLiteral("empty")).typeId(), QMetaType::QString);
    EXPECT_TRUE(map.value(QStringLiteral("list")).toList().isEmpty());
}

TEST(PropertyList, BadScalarIsLeftOutAndTheRestKept)
{
    // Only scalars whose text fails to parse are dropped, together with their keys. The document
    // as a whole still succeeds, and both good entries remain, listed in sorted key order.
    const QByteArray xml = "<plist version=\"1.0\"><dict>"
                           "<key>good</key><integer>5</integer>"
                           "<key>bad int</key><integer>12abc</integer>"
                           "<key>bad real</key><real>zero point eight</real>"
                           "<key>bad date</key><date>yesterday</date>"
                           "<key>also good</key><string>kept</string>"
                           "</dict></plist>";
    const std::optional<QVariant> root = PropertyList::fromXml(xml);
    ASSERT_TRUE(root);
    const QVariantMap map = root->toMap();
    EXPECT_EQ(map.keys(), (QStringList {QStringLiteral("also good"), QStringLiteral("good")}));
}

TEST(PropertyList, MalformedDocumentsAreRefused)
{
    const char *const cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>", // key without value
        "<plist><dict><string>a</string></dict></plist>", // value without key
        "<plist><dict><key>a</key><integer>1</integer>", // truncated
        "<plist><unknown/></plist>",
        "<plist></plist>",
        "<html><body/></html>",
        "<plist><string>a</string><string>b</string></plist>", // two roots
        "bplist00\x01\x02",
    };
    // Besides the refusal, each case must give a reason; an empty error would leave the caller
    // with nothing to report.
    for (const char *text : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::fromXml(QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }

    // A file that is not one: missing, a folder, or a pipe that would make a reader wait for ever.
    testsupport::TempDir dir;
    const QString pipe = dir.file(QStringLiteral("presets.plist"));
    // mkfifo creates a named pipe at the path, giving an existing entry that is neither a regular
    // file nor a folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct
    {
        QString path;
        const char *error;
    } files[] = {{dir.file(QStringLiteral("none.plist")), "No such file or directory"},
        {dir.path(), "not a regular file"}, {pipe, "not a regular file"}};
    for (const auto &file : files) {
        QString error;
        EXPECT_FALSE(PropertyList::readFile(file.path, &error)) << file.path.toStdString();
        // The messages are compared exactly. The folder and the pipe get the same text, so the
        // pipe is turned away by its file type and the test does not hang reading from it.
        EXPECT_EQ(error, QLatin1String(file.error));
    }
}

TEST(PropertyList, ValuesAPropertyListCannotHoldFailTheWrite)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.plist"));
    QString error;
    // QSize has no property-list form, so writeFile must fail with a message and create no file at
    // the path.
    EXPECT_FALSE(PropertyList::writeFile(QVariantMap {{QStringLiteral("size"), QSize(1, 2)}}, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PropertyList, FailedWriteLeavesTheOldFileIntact)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("store.plist"));
    // This first good write sets up the file whose bytes must survive both failed writes below.
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap {{QStringLiteral("a"), qint64(1)}}, path));
    const QByteArray before = testsupport::readFile(path);
    // A value that cannot be written must not touch the existing file.
    EXPECT_FALSE(
        PropertyList::writeFile(QVariantMap {{QStringLiteral("a"), QVariant::fromValue(QSize())}}, path));
    EXPECT_EQ(testsupport::readFile(path), before);
    // Nor may a folder that does not exist.
    EXPECT_FALSE(PropertyList::writeFile(QVariantMap {}, dir.file(QStringLiteral("missing/store.plist"))));
    // Only the original file remains, so neither failure left a temporary or partial file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("store.plist")});
}

// A comma-decimal locale must neither change what is written nor how reals are read back.
TEST(PropertyList, RealsIgnoreACommaDecimalLocale)
{
    testsupport::TempDir locales;
    // localedef compiles a de_DE locale into a temporary folder, so the test does not depend on
    // the locales installed on the system; if the tool is missing or fails, the test is skipped.
    const int built = QProcess::execute(QStringLiteral("localedef"),
        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            locales.file(QStringLiteral("de_DE.UTF-8"))});
    if (built != 0)
        GTEST_SKIP() << "localedef could not build a de_DE locale";
    // LOCPATH makes the C library look for locales in the folder just built.
    testsupport::ScopedEnv locpath("LOCPATH", locales.path().toLocal8Bit());
    // The current locale's name is copied into a std::string because the pointer setlocale returns
    // may be overwritten by the next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("0,8", nullptr), 0.8); // the locale really uses a decimal comma

    // Both the write and the read run under the comma locale. The locale is restored before any
    // assertion, so a failing check cannot leave it set for later tests.
    const QByteArray xml = PropertyList::toXml(QVariantMap {{QStringLiteral("opacity"), 0.8}}).value();
    const std::optional<QVariant> back = PropertyList::fromXml(xml);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_TRUE(xml.contains("<real>0.8</real>")) << xml.constData();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMap().value(QStringLiteral("opacity")).toDouble(), 0.8);
}

TEST(PropertyList, TypedReadsCoerceAsStoredFilesNeed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        QVariant value;
        std::optional<qint64> integer;
        std::optional<double> real;
        std::optional<bool> boolean;
    };
    // Each row gives what integer, real and boolean must return for one stored value; nullopt
    // means the accessor refuses it. A whole real such as 2.0 gives integer 2, while 2.5 gives
    // none. 1e19 is above the qint64 maximum of about 9.22e18, so integer refuses it while real
    // keeps it. Only 0, 1, 1.0 and true read as booleans. NaN and infinity are refused even by
    // real, and the string "5" converts to nothing.
    const Case cases[] = {
        {qint64(7), 7, 7.0, std::nullopt},
        {qint64(0), 0, 0.0, false},
        {qint64(1), 1, 1.0, true},
        {2.0, 2, 2.0, std::nullopt},
        {1.0, 1, 1.0, true},
        {2.5, std::nullopt, 2.5, std::nullopt},
        {nan, std::nullopt, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt, std::nullopt},
        {1e19, std::nullopt, 1e19, std::nullopt},
        {true, std::nullopt, std::nullopt, true},
        {QStringLiteral("5"), std::nullopt, std::nullopt, std::nullopt},
        {QVariant(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(plist::integer(c.value), c.integer);
        EXPECT_EQ(plist::real(c.value), c.real);
        EXPECT_EQ(plist::boolean(c.value), c.boolean);
    }
    EXPECT_EQ(plist::string(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(plist::string(qint64(1)));
    // The container and data accessors are strict about type: an empty list is not a dictionary,
    // and a string holding base64 text is not data.
    EXPECT_FALSE(plist::dictionary(QVariantList {}));
    EXPECT_FALSE(plist::array(QVariantMap {}));
    EXPECT_FALSE(plist::data(QStringLiteral("AAEC")));
}

namespace {

/// A store of three entries as the application writes them, each with a nested dictionary and an
/// array of dictionaries whose keys could pass for the root's.
QByteArray threeEntries(const QVariant &extraInBeta = QVariant())
{
    // Each entry nests a dictionary and an array of dictionaries so that damage can be placed
    // inside Beta's inner elements. Its MARK- text gives each entry a unique place to aim a
    // replacement at.
    const auto entry = [](const char *name, qint64 width) {
        return QVariantMap {{QStringLiteral("name"), QString::fromLatin1(name)},
            {QStringLiteral("resize"), QVariantMap {{QStringLiteral("width"), width}}},
            {QStringLiteral("watermarks"),
                QVariantList {QVariantMap {{QStringLiteral("text"), QStringLiteral("MARK-%1").arg(name)}}}}};
    };
    QVariantMap beta = entry("Beta", 200);
    if (extraInBeta.isValid())
        beta.insert(QStringLiteral("extra"), extraInBeta);
    return PropertyList::toXml(
        QVariantMap {{QStringLiteral("Alpha"), entry("Alpha", 100)}, {QStringLiteral("Beta"), beta},
            {QStringLiteral("Gamma"), entry("Gamma", 300)}})
        .value();
}

/// The `occurrence`th `from` after Beta's key replaced by `to`; null when there is none.
QByteArray replacedInBeta(QByteArray bytes, const QByteArray &from, const QByteArray &to, int occurrence = 1)
{
    // The search starts at Beta's key, so the first match is inside Beta's entry or later. With
    // "<dict>", occurrence 1 is Beta's own dictionary and occurrence 2 opens its resize value;
    // with "</dict>", occurrence 1 closes resize.
    qsizetype at = bytes.indexOf("<key>Beta</key>");
    for (int i = 0; i < occurrence && at >= 0; ++i)
        at = bytes.indexOf(from, at + 1);
    // The null QByteArray returned when nothing matched is what the guard in the test below checks
    // for, to catch damage that did not apply.
    return at < 0 ? QByteArray() : bytes.replace(at, from.size(), to);
}

QByteArray onOneLine(QByteArray bytes)
{
    // Removing the line breaks and tabs puts the whole document on one line, so the reading can be
    // checked when no line breaks separate the entries.
    return bytes.replace('\n', "").replace('\t', "");
}

QVariant nestedArrays(int depth)
{
    // Wraps an empty list in depth further lists; depth 2, for example, gives [[[]]].
    QVariant value = QVariantList {};
    for (int i = 0; i < depth; ++i)
        value = QVariantList {value};
    return value;
}

} // namespace

// Damage inside one entry of a root dictionary costs that entry only; the entries before and
// after it are read whole. A document on one line keeps at least the entries before the damage.
// An entry under a key that an earlier one holds is handed back apart, never dropped.
TEST(PropertyList, DamagedDictionaryKeepsTheEntriesItCanRead)
{
    const QByteArray whole = threeEntries();
    const QStringList all = {"Alpha", "Beta", "Gamma"};
    const QStringList aroundBeta = {"Alpha", "Gamma"};
    // Gamma's key is renamed to Alpha, so the second Alpha holds Gamma's entry. That is why each
    // value in repeatedEntries is compared with Gamma below.
    const QByteArray alphaTwice = QByteArray(whole).replace("<key>Gamma</key>", "<key>Alpha</key>");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList kept;
        bool complete;
        QStringList repeated = {};
    };
    // Every damaged case reads as incomplete, even when all three entries survive (garbage between
    // entries, an unparseable scalar, a key repeated inside an entry). On one line, a damaged
    // inner end tag costs Gamma as well, while an invalid byte still lets Gamma be read.
    const Case cases[] = {
        {"whole", whole, all, true},
        {"an invalid byte in one entry", replacedInBeta(whole, "MARK-", "MA\xff"), aroundBeta, false},
        {"an unescaped < in one entry", replacedInBeta(whole, "MARK-", "MARK<"), aroundBeta, false},
        {"an inner end tag damaged", replacedInBeta(whole, "</dict>", "</dixt>"), aroundBeta, false},
        {"an inner start tag damaged", replacedInBeta(whole, "<dict>", "<dicx>", 2), aroundBeta, false},
        {"one entry nested too deep", threeEntries(nestedArrays(300)), aroundBeta, false},
        {"cut short inside an entry", whole.left(whole.indexOf("MARK-Beta")), {"Alpha"}, false},
        {"cut short after the last entry", whole.left(whole.lastIndexOf("</dict>")), all, false},
        {"garbage between two entries",
            QByteArray(whole).insert(whole.lastIndexOf('\n', whole.indexOf("<key>Beta")), '#'), all, false},
        {"a value that cannot be parsed", replacedInBeta(whole, "<integer>200", "<integer>2x0"), all, false},
        {"one line, an invalid byte in one entry", onOneLine(replacedInBeta(whole, "MARK-", "MA\xff")),
            aroundBeta, false},
        {"one line, an inner end tag damaged", onOneLine(replacedInBeta(whole, "</dict>", "</dixt>")),
            {"Alpha"}, false},
        {"one line, cut short inside an entry", onOneLine(whole.left(whole.indexOf("MARK-Beta"))), {"Alpha"},
            false},
        {"empty", QByteArray(), {}, false},
        {"garbage", QByteArray("\x00\x01", 2) + "<<plist><dict>garbage\xff", {}, false},
        {"a root of another type", PropertyList::toXml(QVariantList {QVariantMap {}}).value(), {}, false},
        {"one key twice", alphaTwice, {"Alpha", "Beta"}, false, {"Alpha"}},
        {"one key twice, damage in another entry", replacedInBeta(alphaTwice, "MARK-", "MA\xff"), {"Alpha"},
            false, {"Alpha"}},
        {"a key twice inside an entry", replacedInBeta(whole, "<key>resize</key>", "<key>name</key>"), all,
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The empty case is null on purpose, so a null input is allowed only when nothing is
        // expected to be kept.
        ASSERT_FALSE(c.bytes.isNull() && c.kept != QStringList {}) << "the damage did not apply";
        const PropertyList::DictionaryReading reading = PropertyList::readDictionary(c.bytes);
        EXPECT_EQ(reading.entries.keys(), c.kept);
        EXPECT_EQ(reading.isComplete(), c.complete) << reading.problem.toStdString();
        for (const QString &key : c.kept) {
            // Beta is skipped because in the damaged cases that keep it, its value differs from
            // the undamaged one.
            if (key != u"Beta") {
                EXPECT_EQ(reading.entries.value(key), PropertyList::fromXml(whole)->toMap().value(key));
            }
        }
        QStringList repeated;
        for (const auto &[key, value] : reading.repeatedEntries) {
            repeated << key;
            EXPECT_EQ(value, PropertyList::fromXml(whole)->toMap().value(QStringLiteral("Gamma")));
        }
        EXPECT_EQ(repeated, c.repeated);
    }
    // Inside an entry, a key that stands again keeps its first value.
    const QVariantMap betaNamedTwice =
        PropertyList::readDictionary(replacedInBeta(whole, "<key>resize</key>", "<key>name</key>"))
            .entries.value(QStringLiteral("Beta"))
            .toMap();
    EXPECT_EQ(betaNamedTwice.value(QStringLiteral("name")).toString(), QStringLiteral("Beta"));
    // A value that cannot be parsed is left out of its entry, which stays.
    const QVariantMap beta =
        PropertyList::readDictionary(replacedInBeta(whole, "<integer>200", "<integer>2x0"))
            .entries.value(QStringLiteral("Beta"))
            .toMap();
    // The unparseable width is left out, but resize stays as an empty dictionary instead of being
    // removed.
    EXPECT_TRUE(beta.value(QStringLiteral("resize")).toMap().isEmpty());
    EXPECT_EQ(beta.value(QStringLiteral("name")).toString(), QStringLiteral("Beta"));
}
