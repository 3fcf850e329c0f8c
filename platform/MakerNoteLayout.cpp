#include "platform/MakerNoteLayout.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace platform::makerNoteLayout {

namespace {

constexpr quint16 typeIfd = 13;
constexpr quint16 typeLong = 4;
constexpr quint16 previewOffsetTag = 0x0201;
constexpr quint16 previewLengthTag = 0x0202;
// A note holds a few dozen directories at most; more is a sign of a damaged or hostile note.
constexpr int maximumDirectories = 64;

// Nikon's entries of type LONG that point at directories: the preview and the scan directory.
constexpr quint16 nikonDirectoryTags[] = {0x0011, 0x0e10};

// Where a kind of note keeps its directories.
struct Kind
{
    QByteArrayView signature;
    qsizetype base; ///< offsets count from this position of the note
    qsizetype orderAt; ///< "II" or "MM" stands here; -1: always little-endian
    qsizetype firstPointerAt; ///< the 32-bit offset of the first directory; -1: at `firstDirectory`
    qint64 firstDirectory; ///< the offset of the first directory when it has a fixed place
    std::span<const quint16> directoryTags; ///< entries of type LONG that point at directories
};

const Kind *kindOf(const QByteArray &note)
{
    static const Kind kinds[] = {
        {QByteArrayView("Nikon\0\x02", 7), 10, 10, 14, 0, nikonDirectoryTags},
        {QByteArrayView("OLYMPUS\0", 8), 0, 8, -1, 12, {}},
        {QByteArrayView("OM SYSTEM\0", 10), 0, 12, -1, 16, {}},
        {QByteArrayView("FUJIFILM", 8), 0, -1, 8, 0, {}},
        {QByteArrayView("Apple iOS\0", 10), 0, 12, -1, 14, {}},
    };
    for (const Kind &kind : kinds) {
        if (note.startsWith(kind.signature))
            return &kind;
    }
    return nullptr;
}

qint64 typeSize(quint16 type)
{
    static constexpr qint64 sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// The unsigned number of `bytes` bytes at `position` of the note; none past its end.
std::optional<qint64> numberAt(const QByteArray &note, qint64 position, int bytes, bool bigEndian)
{
    if (position < 0 || position + bytes > note.size())
        return std::nullopt;
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(note.at(position + (bigEndian ? i : bytes - 1 - i)));
    return value;
}

// Follows the directories of one note, checking that every offset stays inside it.
class Walker
{
public:
    Walker(const QByteArray &note, const Kind &kind, bool bigEndian)
        : m_note(note)
        , m_kind(kind)
        , m_bigEndian(bigEndian)
    { }

    // The directory at `offset` and the ones chained after it.
    bool chainInside(qint64 offset)
    {
        while (offset != 0) {
            const std::optional<qint64> next = directoryInside(offset);
            if (!next)
                return false;
            offset = *next;
        }
        return true;
    }

private:
    bool inside(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && m_kind.base + offset + length <= m_note.size();
    }

    // A number at an offset counted from the base; callers check that it lies inside.
    qint64 number(qint64 offset, int bytes) const
    {
        return numberAt(m_note, m_kind.base + offset, bytes, m_bigEndian).value_or(0);
    }

    // Checks one directory; returns the offset of the next one (0: none), or none when it points
    // outside the note or does not read as a directory.
    std::optional<qint64> directoryInside(qint64 offset)
    {
        if (m_visited.contains(offset) || m_visited.size() >= maximumDirectories || !inside(offset, 2))
            return std::nullopt;
        m_visited.insert(offset);
        const qint64 count = number(offset, 2);
        if (count == 0 || !inside(offset + 2, 12 * count))
            return std::nullopt;
        std::optional<qint64> previewOffset;
        std::optional<qint64> previewLength;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entry = offset + 2 + 12 * i;
            const quint16 tag = quint16(number(entry, 2));
            const quint16 type = quint16(number(entry + 2, 2));
            const qint64 values = number(entry + 4, 4);
            const qint64 size = values * typeSize(type);
            const qint64 valueAt = size > 4 ? number(entry + 8, 4) : entry + 8;
            if (!inside(valueAt, size) || !subDirectoriesInside(tag, type, values, valueAt))
                return std::nullopt;
            if (tag == previewOffsetTag && size == 4)
                previewOffset = number(valueAt, 4);
            if (tag == previewLengthTag && size == 4)
                previewLength = number(valueAt, 4);
        }
        if (previewOffset && previewLength && !inside(*previewOffset, *previewLength))
            return std::nullopt;
        const qint64 nextAt = offset + 2 + 12 * count;
        return inside(nextAt, 4) ? number(nextAt, 4) : 0;
    }

    bool subDirectoriesInside(quint16 tag, quint16 type, qint64 values, qint64 valueAt)
    {
        const std::span<const quint16> tags = m_kind.directoryTags;
        const bool pointer = type == typeIfd
            || (type == typeLong && values == 1 && std::find(tags.begin(), tags.end(), tag) != tags.end());
        if (!pointer)
            return true;
        for (qint64 i = 0; i < values; ++i) {
            if (!chainInside(number(valueAt + 4 * i, 4)))
                return false;
        }
        return true;
    }

    const QByteArray &m_note;
    const Kind &m_kind;
    const bool m_bigEndian;
    QSet<qint64> m_visited;
};

} // namespace

bool isSelfContained(const QByteArray &note)
{
    return kindOf(note) != nullptr;
}

bool pointsOnlyInside(const QByteArray &note)
{
    const Kind *kind = kindOf(note);
    if (!kind)
        return false;
    bool bigEndian = false;
    if (kind->orderAt >= 0) {
        const QByteArray order = note.mid(kind->orderAt, 2);
        if (order != "II" && order != "MM")
            return false;
        bigEndian = order == "MM";
    }
    const std::optional<qint64> first = kind->firstPointerAt >= 0
        ? numberAt(note, kind->firstPointerAt, 4, bigEndian)
        : std::optional<qint64>(kind->firstDirectory);
    return first && *first != 0 && Walker(note, *kind, bigEndian).chainInside(*first);
}

} // namespace platform::makerNoteLayout
