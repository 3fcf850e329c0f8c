#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace platform {

/// Reads and writes XML property lists.
///
/// Values are QVariants with exact types: booleans as bool, integers as qint64, reals as double,
/// strings as QString, dates as QDateTime (UTC), data as QByteArray, arrays as QVariantList and
/// dictionaries as QVariantMap. Numbers are parsed and written independently of the C locale, so a
/// comma-decimal locale cannot turn 0.8 into 0. Files are written atomically: either the new file
/// is in place or the old one is untouched.
namespace PropertyList {

/// Parses an XML property list. A malformed document gives none and, when asked, a reason.
/// A scalar that cannot be parsed (an integer out of range, a bad date) is left out of its
/// container with a diagnostic; the rest of the document is kept. A key that stands twice in one
/// dictionary keeps its first value, with a diagnostic.
std::optional<QVariant> fromXml(const QByteArray &bytes, QString *error = nullptr);

/// Reads a property-list file; none when it is missing, unreadable or malformed.
std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);

/// What could be read of a property list whose root should be a dictionary, for a store that must
/// lose as little as possible of a damaged file.
struct DictionaryReading
{
    /// The root dictionary's entries that could be read. In a malformed document each entry is
    /// read on its own, so damage costs only the entries it touches; a scalar that cannot be
    /// parsed is left out of its entry, which is kept. A key that stands twice inside an entry
    /// keeps its first value.
    QVariantMap entries;
    /// The root's entries under a key that an earlier entry already holds (that one is in
    /// `entries`), in the order they stand.
    QList<std::pair<QString, QVariant>> repeatedEntries;
    /// Why the document was not read whole (also when a key stood twice): empty when it was.
    QString problem;

    bool isComplete() const { return problem.isEmpty(); }
};

/// Reads a property list whose root should be a dictionary, keeping what it can. A root of
/// another type, or no root at all, gives no entries. Cost grows linearly with the size.
DictionaryReading readDictionary(const QByteArray &bytes);
/// The same for a file; a file that cannot be opened gives no entries and the reason.
DictionaryReading readDictionaryFile(const QString &path);

/// Serialises a value as an XML property list. Values of types a property list cannot hold make
/// the call fail (none) rather than being dropped silently.
std::optional<QByteArray> toXml(const QVariant &value, QString *error = nullptr);

/// Writes the value to the file atomically (temporary file in the same folder, then a rename).
/// Returns true only when the new file is in place.
bool writeFile(const QVariant &value, const QString &path, QString *error = nullptr);

} // namespace PropertyList

/// Typed reads of property-list values with the coercions stored files need: an integer may come
/// from an integral real, a boolean from the integers 0 and 1, and a real that is not finite
/// counts as absent. A value of any other type gives none.
namespace plist {

std::optional<qint64> integer(const QVariant &value);
std::optional<double> real(const QVariant &value);
std::optional<bool> boolean(const QVariant &value);
std::optional<QString> string(const QVariant &value);
std::optional<QByteArray> data(const QVariant &value);
std::optional<QDateTime> date(const QVariant &value);
std::optional<QVariantList> array(const QVariant &value);
std::optional<QVariantMap> dictionary(const QVariant &value);

} // namespace plist

} // namespace platform
