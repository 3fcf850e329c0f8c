/*
 * Reads XML property lists into typed QVariants, writes them back, and offers typed reads of the
 * values. Reading runs through a recursive `Parser`: `parseDocument` walks the root with
 * `nextChild`, and `parseValue` hands containers to `parseDictionary` and `parseArray`, which call
 * it again. Each parser carries the first structural error, the current nesting depth and counts
 * of skipped scalars and repeated keys. `readDictionary` tries a whole parse first; when that
 * fails, it cuts the bytes into root-entry spans and parses each span with a fresh parser, merging
 * what survives. Writing serialises the whole value with `toXml` before `writeFile` touches the
 * disk through a `QSaveFile`.
 */
#include "platform/PropertyList.h"

#include "platform/Files.h"
#include "platform/PlatformLog.h"
#include "platform/PropertyListEntrySpans.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace platform {

namespace {

// ---- parsing ------------------------------------------------------------------------

std::optional<qint64> parseInteger(QStringView text)
{
    // Trailing or inner text is not skipped: any byte the number parsers do not consume makes the
    // value unreadable.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // `std::from_chars` rejects a leading '+', so it is dropped here; a '-' stays at `begin`
    // because the decimal path lets `from_chars` read the sign itself.
    if (begin != end && *begin == '+')
        ++begin;
    bool hex = false;
    bool negative = false;
    const char *digits = begin;
    if (digits != end && *digits == '-') {
        negative = true;
        ++digits;
    }
    // Needs at least one digit after "0x", so "0x" alone falls to the decimal path, where the 'x'
    // is left unread and the value is rejected.
    if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        hex = true;
        digits += 2;
    }
    if (digits == end)
        return std::nullopt;
    if (hex) {
        quint64 magnitude = 0;
        auto [ptr, ec] = std::from_chars(digits, end, magnitude, 16);
        if (ec != std::errc() || ptr != end)
            return std::nullopt;
        if (negative) {
            // The magnitude may reach 2^63, so "-0x8000000000000000" gives the smallest qint64.
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
                return std::nullopt;
            return qint64(0 - magnitude);
        }
        // For example, "0xFFFFFFFFFFFFFFFF" becomes -1.
        return qint64(magnitude); // two's complement, as unsigned 64-bit values are stored
    }
    qint64 value = 0;
    // An overflowing value makes `from_chars` report `result_out_of_range`, and the unsigned read
    // below gets a second try.
    auto [ptr, ec] = std::from_chars(begin, end, value, 10);
    if (ec == std::errc() && ptr == end)
        return value;
    // Values above the signed range are unsigned 64-bit integers in their two's complement.
    quint64 unsignedValue = 0;
    // Only non-negative text can pass here, since unsigned `from_chars` rejects '-'. For example,
    // "18446744073709551615" is stored as -1, while "-9999999999999999999" gives none.
    auto [uptr, uec] = std::from_chars(begin, end, unsignedValue, 10);
    if (uec == std::errc() && uptr == end)
        return qint64(unsignedValue);
    return std::nullopt;
}

std::optional<double> parseReal(QStringView text)
{
    // Lower-casing lets "NaN", "INF" and "Infinity" match. `formatReal` writes "+infinity", which
    // loses its '+' here.
    QByteArray bytes = text.trimmed().toLatin1().toLower();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (bytes == "inf" || bytes == "infinity")
        return std::numeric_limits<double>::infinity();
    if (bytes == "-inf" || bytes == "-infinity")
        return -std::numeric_limits<double>::infinity();
    double value = 0;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (begin == end)
        return std::nullopt;
    // `from_chars` ignores the C locale, so "0,8" stops at the comma and is rejected. A value out
    // of double range, such as "1e400", also gives none.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseDate(QStringView text)
{
    QDateTime date = QDateTime::fromString(text.trimmed().toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // Dates are always handed out in UTC, so an offset such as "+02:00" is folded into the time.
    return date.toUTC();
}

// Arrays and dictionaries nest this deep at most. Stored settings use a handful of levels; the
// bound keeps a hostile file from exhausting the stack of the recursive reader.
constexpr int maximumNesting = 256;

// Each instance reads one document once. Its counters describe only that document, so
// `readDictionary` uses a fresh instance for every span.
class Parser
{
public:
    explicit Parser(const QByteArray &bytes)
        : m_reader(bytes)
    { }

    std::optional<QVariant> parseDocument(QString *error)
    {
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            // The prolog, the DTD and comments come before the first start element and are passed
            // over.
            if (m_reader.isStartElement()) {
                if (m_reader.name() != u"plist")
                    return fail(error, QStringLiteral("the root element is not <plist>"));
                std::optional<QVariant> root;
                // `parseValue` returns none both for a skipped scalar and for a structural error,
                // so `m_failed` is checked first. A root that is only a bad scalar, such as
                // `<integer>x</integer>`, ends in "cannot be read".
                while (nextChild()) {
                    if (root)
                        return fail(error, QStringLiteral("<plist> holds more than one value"));
                    root = parseValue();
                    if (m_failed)
                        return fail(error, m_reason);
                    if (!root)
                        return fail(error, QStringLiteral("the root value cannot be read"));
                }
                // `nextChild` also stops on a reader error, since `atEnd` is true once reading
                // aborts; that error is reported here.
                if (m_reader.hasError())
                    return fail(error, m_reader.errorString());
                if (!root)
                    return fail(error, QStringLiteral("<plist> is empty"));
                return root;
            }
        }
        if (m_reader.hasError())
            return fail(error, m_reader.errorString());
        // Reached when the input holds no start element at all, for example empty bytes.
        return fail(error, QStringLiteral("no <plist> element"));
    }

    /// The entries of the document's root dictionary read before the first structural error;
    /// nothing when the root is not a dictionary.
    QVariantMap entriesBeforeDamage()
    {
        QVariantMap map;
        while (!m_reader.atEnd() && !m_reader.isStartElement())
            m_reader.readNext();
        // The reader has to stand on `<plist>`, and its first child has to be `<dict>`; anything
        // else gives an empty map.
        if (m_reader.name() != u"plist" || !nextChild() || m_reader.name() != u"dict")
            return map;
        // Raising the depth to 1 makes this dictionary count as the root in `keepRepeated`, so
        // repeated keys go to `m_repeatedRootEntries`.
        ++m_depth;
        // The result is ignored on purpose: in the synthetic document `readDictionary` builds, the
        // dictionary is never closed, so this always ends in an error, and the entries read before
        // it are what is wanted.
        readEntries(map);
        --m_depth;
        return map;
    }

    /// How many scalars were left out because they could not be parsed.
    int leftOutCount() const { return m_leftOut; }
    /// The root dictionary's entries under a key that an earlier entry already held.
    const QList<std::pair<QString, QVariant>> &repeatedRootEntries() const { return m_repeatedRootEntries; }
    /// How many keys of inner dictionaries stood again after their first value.
    int repeatedInnerKeyCount() const { return m_repeatedInnerKeys; }

private:
    // Returns none so callers can write `return fail(...)`; `error` may be null.
    static std::optional<QVariant> fail(QString *error, const QString &reason)
    {
        if (error)
            *error = reason;
        return std::nullopt;
    }

    // Advances to the next child element of the current element; false at its end.
    bool nextChild()
    {
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            if (m_reader.isStartElement())
                return true;
            if (m_reader.isEndElement())
                return false;
            // Comments and processing instructions are neither start, end nor text, so the loop
            // passes over them; only non-white text is an error.
            if (m_reader.isCharacters() && !m_reader.isWhitespace()) {
                setFailed(QStringLiteral("unexpected text \"%1\"").arg(m_reader.text().left(40)));
                return false;
            }
        }
        return false;
    }

    void setFailed(const QString &reason)
    {
        // Only the first reason is kept, since later failures follow from it.
        if (!m_failed) {
            m_failed = true;
            m_reason = reason;
        }
    }

    // Parses the element the reader stands on. None means "skip this value" (a bad scalar);
    // structural errors set m_failed.
    std::optional<QVariant> parseValue()
    {
        const QString tag = m_reader.name().toString();
        // Taken before `readElementText` moves the reader past the element.
        const qint64 line = m_reader.lineNumber();
        if (tag == u"dict" || tag == u"array") {
            // The check comes before the increment, so 256 nested containers are read and the
            // 257th fails.
            if (m_depth >= maximumNesting) {
                setFailed(QStringLiteral("containers nest deeper than %1 levels on line %2")
                              .arg(maximumNesting)
                              .arg(line));
                return std::nullopt;
            }
            ++m_depth;
            std::optional<QVariant> container = tag == u"dict" ? parseDictionary() : parseArray();
            --m_depth;
            return container;
        }
        if (tag == u"true" || tag == u"false") {
            // Any content of `<true>` or `<false>` is skipped unread.
            m_reader.skipCurrentElement();
            return QVariant(tag == u"true");
        }
        // A child element inside a scalar raises a reader error, which counts as structural rather
        // than as a skipped value.
        const QString text = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError()) {
            setFailed(m_reader.errorString());
            return std::nullopt;
        }
        std::optional<QVariant> value;
        if (tag == u"string") {
            value = QVariant(text);
        } else if (tag == u"integer") {
            if (auto v = parseInteger(text))
                value = QVariant(qint64(*v));
        } else if (tag == u"real") {
            if (auto v = parseReal(text))
                value = QVariant(*v);
        } else if (tag == u"date") {
            if (auto v = parseDate(text))
                value = QVariant(*v);
        } else if (tag == u"data") {
            QByteArray encoded = text.toLatin1();
            // Data is often wrapped over indented lines. The strict decoder would reject that
            // white space, so it is removed first.
            encoded.removeIf([](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; });
            auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                value = QVariant(*decoded);
        } else {
            // An unknown tag stops the whole parse, unlike a bad scalar, which is only skipped.
            setFailed(QStringLiteral("unknown element <%1> on line %2").arg(tag).arg(line));
            return std::nullopt;
        }
        // A bad scalar is counted and logged (text cut to 40 characters), and none is returned, so
        // its container leaves it out.
        if (!value) {
            ++m_leftOut;
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Property list: <%1> \"%2\" on line %3 cannot be read; left out")
                       .arg(tag, text.left(40))
                       .arg(line);
        }
        return value;
    }

    std::optional<QVariant> parseDictionary()
    {
        QVariantMap map;
        // On failure `m_failed` is already set, so callers see the structural error.
        if (!readEntries(map))
            return std::nullopt;
        return QVariant(map);
    }

    // Reads the current dictionary's entries into `map` until its end; false at the first
    // structural error, with the entries before it in `map`.
    bool readEntries(QVariantMap &map)
    {
        while (nextChild()) {
            if (m_reader.name() != u"key") {
                setFailed(QStringLiteral("<dict> holds <%1> where a <key> belongs").arg(m_reader.name()));
                return false;
            }
            // A child element inside `<key>` is a reader error.
            const QString key = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // Also false when `</dict>` follows straight after a key.
            if (m_reader.hasError() || !nextChild()) {
                setFailed(QStringLiteral("the key \"%1\" has no value").arg(key));
                return false;
            }
            const qint64 line = m_reader.lineNumber();
            std::optional<QVariant> value = parseValue();
            if (m_failed)
                return false;
            // A value that was skipped is never inserted. So in a=`<integer>x</integer>`,
            // a=`<integer>2</integer>`, the key ends up as 2 with no repeat reported.
            if (value && map.contains(key))
                keepRepeated(key, *value, line);
            else if (value)
                map.insert(key, *value);
        }
        // A reader error that ended the loop, such as a premature end of document, turns into a
        // structural failure here.
        if (m_reader.hasError())
            setFailed(m_reader.errorString());
        return !m_failed;
    }

    // A key that stands again in one dictionary keeps its first value. The root's later entries
    // are kept for the caller to place; an inner dictionary's are counted and dropped.
    void keepRepeated(const QString &key, const QVariant &value, qint64 line)
    {
        // Depth 1 is the root, because the depth is raised before a dictionary's entries are read.
        const bool inRoot = m_depth == 1;
        if (inRoot)
            m_repeatedRootEntries.append({key, value});
        else
            ++m_repeatedInnerKeys;
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Property list: the key \"%1\" on line %2 stands again in its dictionary; %3")
                   .arg(key)
                   .arg(line)
                   .arg(inRoot ? QStringLiteral("the first entry keeps the key")
                               : QStringLiteral("the first value is kept"));
    }

    std::optional<QVariant> parseArray()
    {
        QVariantList list;
        // Skipped scalars drop out, so later items move down: [1, bad, 3] is read as [1, 3].
        while (nextChild()) {
            std::optional<QVariant> value = parseValue();
            if (m_failed)
                return std::nullopt;
            if (value)
                list.append(*value);
        }
        // `nextChild` may have stopped on stray text.
        if (m_failed)
            return std::nullopt;
        return QVariant(list);
    }

    QXmlStreamReader m_reader;
    // Containers open around the reader; bounded by `maximumNesting`.
    int m_depth = 0;
    int m_leftOut = 0;
    QList<std::pair<QString, QVariant>> m_repeatedRootEntries;
    int m_repeatedInnerKeys = 0;
    // Once set, it stays set; every reading step stops when it sees it.
    bool m_failed = false;
    QString m_reason;
};

// ---- writing ------------------------------------------------------------------------

QString formatReal(double value)
{
    // These spellings are the ones `parseReal` accepts.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    char buffer[64];
    // Without a precision, `to_chars` gives the shortest text that reads back to the same double,
    // always with '.', so 0.8 is written as "0.8".
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, ptr - buffer);
}

// Returns false at the first value it cannot store. The writer may then be left inside open
// elements, and `toXml` discards those bytes.
bool writeValue(QXmlStreamWriter &writer, const QVariant &value, QString *error)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        writer.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Values above the signed range are written as plain unsigned decimals; `parseInteger`
        // reads them back in two's complement, so 2^64-1 comes back as -1.
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        writer.writeTextElement(QStringLiteral("real"), formatReal(value.toDouble()));
        return true;
    case QMetaType::QString:
        writer.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::QByteArray:
        // Base64 on one line; the reader accepts wrapped data too.
        writer.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    case QMetaType::QDateTime: {
        // The format has no fraction, so milliseconds are lost: 12:00:00.750 is written as
        // 12:00:00Z.
        const QDateTime date = value.toDateTime().toUTC();
        writer.writeTextElement(
            QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
        return true;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        writer.writeStartElement(QStringLiteral("array"));
        // A QStringList converts to a list of QString items, each written as `<string>`.
        for (const QVariant &item : value.toList()) {
            if (!writeValue(writer, item, error))
                return false;
        }
        writer.writeEndElement();
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash is written in the same sorted key order as a map, so the output does not depend
        // on hash ordering.
        const QVariantMap map = value.toMap(); // QMap keeps the keys sorted
        writer.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writer.writeTextElement(QStringLiteral("key"), it.key());
            if (!writeValue(writer, it.value(), error))
                return false;
        }
        writer.writeEndElement();
        return true;
    }
    default:
        // Covers an invalid QVariant (no type name) and types such as QDate or QUrl.
        if (error)
            *error = QStringLiteral("a value of type %1 cannot be stored in a property list")
                         .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid"));
        return false;
    }
}

// Only a regular file is read: a pipe named like a property list would block the reader.
std::optional<QByteArray> readRegularFile(const QString &path, QString *error)
{
    // A negative descriptor is taken as failure with `errno` set; EINVAL is reported as a
    // non-regular file.
    const int descriptor = Files::openRegularFileForReading(path);
    QFile file;
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error && descriptor < 0)
            *error = errno == EINVAL ? QStringLiteral("not a regular file")
                                     : QString::fromLocal8Bit(std::strerror(errno));
        else if (error)
            *error = file.errorString();
        // When `QFile::open` fails it has not taken the descriptor, so it is closed here.
        if (descriptor >= 0)
            ::close(descriptor);
        return std::nullopt;
    }
    // `AutoCloseHandle` lets the QFile close the descriptor when it is destroyed.
    return file.readAll();
}

} // namespace

namespace PropertyList {

std::optional<QVariant> fromXml(const QByteArray &bytes, QString *error)
{
    // A fresh parser per call; its counts of skipped values are not returned.
    Parser parser(bytes);
    return parser.parseDocument(error);
}

std::optional<QVariant> readFile(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, error);
    if (!bytes)
        return std::nullopt;
    return fromXml(*bytes, error);
}

DictionaryReading readDictionary(const QByteArray &bytes)
{
    QString error;
    Parser whole(bytes);
    if (const std::optional<QVariant> root = whole.parseDocument(&error)) {
        // A readable root of another type gives no entries.
        if (!plist::dictionary(*root))
            return {{}, {}, QStringLiteral("its root is not a dictionary")};
        // The repeats found at depth 1 go to the caller together with the first values.
        DictionaryReading reading {root->toMap(), whole.repeatedRootEntries(), QString()};
        QStringList problems;
        if (whole.leftOutCount() > 0)
            problems << QStringLiteral("%1 value(s) cannot be read").arg(whole.leftOutCount());
        if (whole.repeatedInnerKeyCount() > 0)
            problems
                << QStringLiteral("%1 key(s) stand twice in a dictionary").arg(whole.repeatedInnerKeyCount());
        for (const auto &[key, value] : reading.repeatedEntries)
            problems << QStringLiteral("the key \"%1\" stands again").arg(key);
        // For example, "2 value(s) cannot be read; the key \"x\" stands again". Empty means
        // complete.
        reading.problem = problems.join(u"; ");
        return reading;
    }
    // Damaged: each entry of the root dictionary is read on its own, at the start of a dictionary
    // that is never closed, so that only an entry whose value ends in its own bytes is kept.
    DictionaryReading reading {{}, {}, error.isEmpty() ? QStringLiteral("it is malformed") : error};
    for (const plistEntrySpans::Span &span : plistEntrySpans::rootEntrySpans(bytes)) {
        // A span runs from one root `<key>` to the next, so it holds one entry plus whatever
        // trails it. The last span may carry the root's closing tags.
        Parser entry("<plist><dict>" + bytes.mid(span.begin, span.end - span.begin));
        const QVariantMap read = entry.entriesBeforeDamage();
        // Across spans the first occurrence of a key wins, and later ones are listed as repeats in
        // order.
        for (auto it = read.cbegin(); it != read.cend(); ++it) { // one by one: merging maps copies the larger
            if (reading.entries.contains(it.key()))
                reading.repeatedEntries.append({it.key(), it.value()});
            else
                reading.entries.insert(it.key(), it.value());
        }
        // Repeats found within a single span come after the cross-span repeats from that span.
        reading.repeatedEntries += entry.repeatedRootEntries();
    }
    return reading;
}

DictionaryReading readDictionaryFile(const QString &path)
{
    QString error;
    // The open or read error becomes the reading's problem.
    const std::optional<QByteArray> bytes = readRegularFile(path, &error);
    if (!bytes)
        return {{}, {}, error.isEmpty() ? QStringLiteral("it cannot be read") : error};
    return readDictionary(*bytes);
}

std::optional<QByteArray> toXml(const QVariant &value, QString *error)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1); // one tab, as property lists are usually indented
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    writer.writeStartElement(QStringLiteral("plist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // On failure the partly written bytes are dropped.
    if (!writeValue(writer, value, error))
        return std::nullopt;
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool writeFile(const QVariant &value, const QString &path, QString *error)
{
    // Serialising first means a value that cannot be stored never touches the file.
    std::optional<QByteArray> bytes = toXml(value, error);
    if (!bytes)
        return false;
    // `QSaveFile` writes to a temporary file, which replaces `path` only on `commit`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write cancels the temporary file, so `commit` fails and the old file stays in place.
    if (file.write(*bytes) != bytes->size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A failed commit also leaves the old file untouched.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace PropertyList

namespace plist {

std::optional<qint64> integer(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        // A real counts as an integer only when it is finite, whole and within qint64: 3.0 gives
        // 3, while 3.5 and 1e19 give none.
        const double d = value.toDouble();
        // The upper bound is exclusive: 2^63 itself is out of range.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0
            || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> real(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return double(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        // Read as unsigned so values above 2^63 do not turn negative; above 2^53 the double may
        // round.
        return double(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The parser does read "nan" and "infinity", but here they count as absent.
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Goes through `integer`, so 1.0 gives true and 2 gives none.
    if (auto number = integer(value); number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

std::optional<QString> string(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QByteArray> data(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

std::optional<QDateTime> date(const QVariant &value)
{
    // An invalid QDateTime counts as absent.
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    return std::nullopt;
}

std::optional<QVariantList> array(const QVariant &value)
{
    // A QStringList is accepted and handed out as a QVariantList of strings.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return std::nullopt;
}

std::optional<QVariantMap> dictionary(const QVariant &value)
{
    // A QVariantHash is accepted and converted to a map.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash)
        return value.toMap();
    return std::nullopt;
}

} // namespace plist

} // namespace platform
