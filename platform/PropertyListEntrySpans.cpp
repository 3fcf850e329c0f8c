#include "platform/PropertyListEntrySpans.h"

#include <optional>

namespace platform::plistEntrySpans {

namespace {

/// A tag as it stands in the bytes, read without any XML rules.
struct Tag
{
    QByteArrayView name;
    bool closing = false;
    bool selfClosing = false;
    qsizetype end = 0; // just after its '>'
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The tag that starts with the '<' at `at`, or none when another '<' or the end comes before its
/// '>' (then `*resume` is where to look next, so that every byte is looked at once).
std::optional<Tag> tagAt(const QByteArray &bytes, qsizetype at, qsizetype *resume)
{
    qsizetype close = at + 1;
    while (close < bytes.size() && bytes.at(close) != '>' && bytes.at(close) != '<')
        ++close;
    *resume = close;
    if (close >= bytes.size() || bytes.at(close) == '<')
        return std::nullopt;
    QByteArrayView body(bytes.constData() + at + 1, close - at - 1);
    Tag tag;
    tag.end = close + 1;
    if (body.startsWith('/')) {
        tag.closing = true;
        body = body.sliced(1);
    }
    if (body.endsWith('/')) {
        tag.selfClosing = true;
        body.chop(1);
    }
    qsizetype length = 0;
    while (length < body.size() && !isSpace(body.at(length)))
        ++length;
    tag.name = body.first(length);
    return tag;
}

/// Calls `visit` with each tag from `from` on, in order, until it returns false.
template<typename Visit>
void forEachTag(const QByteArray &bytes, qsizetype from, Visit visit)
{
    qsizetype at = bytes.indexOf('<', from);
    while (at >= 0) {
        qsizetype resume = at + 1;
        const std::optional<Tag> tag = tagAt(bytes, at, &resume);
        if (tag && !visit(at, *tag))
            return;
        at = bytes.indexOf('<', tag ? tag->end : resume);
    }
}

/// Where the root dictionary's contents start: just after the `<dict>` that is the first element
/// inside `<plist>`; none when the root is anything else.
std::optional<qsizetype> rootContentStart(const QByteArray &bytes)
{
    bool inPlist = false;
    std::optional<qsizetype> start;
    forEachTag(bytes, 0, [&](qsizetype, const Tag &tag) {
        if (tag.name.startsWith('?') || tag.name.startsWith('!'))
            return true; // declaration, document type, comment
        if (!inPlist) {
            inPlist = !tag.closing && tag.name == "plist";
            return true;
        }
        if (!tag.closing && !tag.selfClosing && tag.name == "dict")
            start = tag.end;
        return false;
    });
    return start;
}

/// The indentation of the root's first key, when it stands at the start of a line of its own
/// after some white space; none for documents laid out otherwise.
std::optional<QByteArray> entryIndentation(
    const QByteArray &bytes, qsizetype contentStart, qsizetype firstKey)
{
    const qsizetype lineStart = bytes.lastIndexOf('\n', firstKey - 1) + 1;
    if (lineStart <= contentStart || lineStart == firstKey)
        return std::nullopt;
    const QByteArray indentation = bytes.mid(lineStart, firstKey - lineStart);
    for (char c : indentation) {
        if (c != ' ' && c != '\t')
            return std::nullopt;
    }
    return indentation;
}

// In a pretty-printed document every root key stands on its own line at one indentation, whatever
// damage the lines between them suffered.
std::vector<qsizetype> keysByIndentation(
    const QByteArray &bytes, qsizetype firstKey, const QByteArray &indentation)
{
    const QByteArray marker = '\n' + indentation + "<key>";
    std::vector<qsizetype> keys {firstKey};
    for (qsizetype at = bytes.indexOf(marker, firstKey); at >= 0; at = bytes.indexOf(marker, at + 1))
        keys.push_back(at + 1 + indentation.size());
    return keys;
}

// Otherwise the root's keys are those outside every inner container.
std::vector<qsizetype> keysByNesting(const QByteArray &bytes, qsizetype contentStart)
{
    std::vector<qsizetype> keys;
    qint64 depth = 0;
    forEachTag(bytes, contentStart, [&](qsizetype at, const Tag &tag) {
        if (tag.name == "dict" || tag.name == "array") {
            if (tag.closing && depth == 0)
                return false; // the root dictionary ends
            if (tag.closing)
                --depth;
            else if (!tag.selfClosing)
                ++depth;
        } else if (tag.name == "key" && !tag.closing && depth == 0) {
            keys.push_back(at);
        }
        return true;
    });
    return keys;
}

} // namespace

std::vector<Span> rootEntrySpans(const QByteArray &bytes)
{
    const std::optional<qsizetype> contentStart = rootContentStart(bytes);
    if (!contentStart)
        return {};
    const qsizetype firstKey = bytes.indexOf("<key>", *contentStart);
    if (firstKey < 0)
        return {};
    const std::optional<QByteArray> indentation = entryIndentation(bytes, *contentStart, firstKey);
    const std::vector<qsizetype> keys =
        indentation ? keysByIndentation(bytes, firstKey, *indentation) : keysByNesting(bytes, *contentStart);
    std::vector<Span> spans;
    spans.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        spans.push_back({keys[i], i + 1 < keys.size() ? keys[i + 1] : bytes.size()});
    return spans;
}

} // namespace platform::plistEntrySpans
