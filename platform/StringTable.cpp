/*
 * Reads ".strings" tables into hashes and serves localised texts from a folder of them.
 * `StringTable::load` decodes a file's bytes and passes the text to `parse`. There `TableParser`
 * walks the text once with a forward-only cursor, reading a key, an optional "= value" and a ';'
 * for each entry. `LocalizedTables` loads each named table on its first request under a mutex and
 * caches it, so later lookups only search the hash.
 */
#include "platform/StringTable.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QStringDecoder>
#include <QtDebug>

namespace platform {

namespace {

// Keeps a reference to the text, not a copy, so the text must outlive the parser. The cursor
// `m_pos` is its only state.
class TableParser
{
public:
    explicit TableParser(const QString &text)
        : m_text(text)
    { }

    // A key with no "= value" maps to itself, so `OK;` stores OK → OK. A later duplicate key
    // replaces the earlier one.
    bool parse(QHash<QString, QString> &entries, QString *error)
    {
        for (;;) {
            if (!skipSpaceAndComments())
                return fail(error, QStringLiteral("unterminated comment"));
            if (atEnd())
                return true;
            QString key;
            if (!readToken(key))
                return fail(error, QStringLiteral("a key was expected"));
            skipSpaceAndComments();
            QString value = key;
            if (peek() == u'=') {
                ++m_pos;
                skipSpaceAndComments();
                if (!readToken(value))
                    return fail(error, QStringLiteral("a text was expected after \"%1\" =").arg(key));
                skipSpaceAndComments();
            }
            if (peek() != u';')
                return fail(error, QStringLiteral("\";\" expected after \"%1\"").arg(key));
            ++m_pos;
            entries.insert(key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    bool fail(QString *error, const QString &reason) const
    {
        if (error) {
            const qsizetype line = m_text.left(m_pos).count(u'\n') + 1;
            *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
        }
        return false;
    }

    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            // U+FEFF is skipped like white space, wherever it stands.
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == u"//") {
                const qsizetype end = m_text.indexOf(u'\n', m_pos);
                // A line comment with no newline after it runs to the end of the text.
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (m_text.mid(m_pos, 2) == u"/*") {
                const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
                // Only an unterminated block comment makes this fail.
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool readToken(QString &out)
    {
        if (peek() == u'"')
            return readQuoted(out);
        // An unquoted token is a run of letters, digits and _ . - $ : /; an empty run means no
        // token was there.
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u'$' || c == u':'
                || c == u'/')
                ++m_pos;
            else
                break;
        }
        out = m_text.mid(start, m_pos - start);
        return !out.isEmpty();
    }

    bool readQuoted(QString &out)
    {
        // Reached only when peek() is '"'. Running out of text before the closing quote fails.
        ++m_pos; // opening quote
        out.clear();
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                return false;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n':
                out.append(u'\n');
                break;
            case 't':
                out.append(u'\t');
                break;
            case 'r':
                out.append(u'\r');
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok)
                    return false;
                out.append(QChar(char16_t(code)));
                m_pos += 4;
                break;
            }
            default:
                out.append(e);
                break; // \" \\ and anything else stand for themselves
            }
        }
        return false;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<StringTable> StringTable::parse(const QString &text, QString *error)
{
    StringTable table;
    TableParser parser(text);
    // On failure the partly filled table is dropped, so a malformed text yields nothing.
    if (!parser.parse(table.m_entries, error))
        return std::nullopt;
    return table;
}

std::optional<StringTable> StringTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QString text;
    // A UTF-16 byte-order mark in either order selects the UTF-16 decoder. Any other content is
    // decoded as UTF-8.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16);
        text = decoder(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    return parse(text, error);
}

std::optional<QString> StringTable::value(const QString &key) const
{
    auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

LocalizedTables::LocalizedTables(const QString &folder)
    : m_folder(folder)
{ }

const StringTable *LocalizedTables::tableNamed(const QString &table) const
{
    // An empty table name means the "Localizable" table.
    const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
    // The lock covers the lookup, the loading and the insertion, so two threads asking for the
    // same table load it only once.
    std::lock_guard lock(m_mutex);
    auto it = m_tables.constFind(name);
    if (it == m_tables.cend()) {
        const QString path = m_folder + u'/' + name + QStringLiteral(".strings");
        std::shared_ptr<StringTable> loaded;
        if (QFile::exists(path)) {
            QString error;
            if (std::optional<StringTable> parsed = StringTable::load(path, &error))
                loaded = std::make_shared<StringTable>(std::move(*parsed));
            else
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral("String table %1 cannot be read: %2").arg(path, error);
        }
        // A missing or unreadable table is cached as null too, so its file is checked, and any
        // warning logged, only once per name.
        it = m_tables.insert(name, loaded);
    }
    // The pointer stays valid as long as this object does: entries are never removed or replaced,
    // and a rehash moves only the shared_ptr, not the table it points to.
    return it->get();
}

QString LocalizedTables::localizedString(const QString &key, const QString &value, const QString &table) const
{
    if (const StringTable *strings = tableNamed(table)) {
        if (std::optional<QString> text = strings->value(key))
            return *text;
    }
    // A key found in the table wins even when its text is empty. Otherwise the given value is
    // returned, or the key itself when that value is empty.
    return value.isEmpty() ? key : value;
}

} // namespace platform
