/*
 * Writes and reads a colour as a typed stream. The Writer appends tagged integers, floats and
 * strings. The Reader walks them back with bounds-checked reads that give nothing on any failure.
 * encode always emits one RGB colour object whose class chain is NSColor then NSObject. decode
 * checks the header and the "@" type string, then decodes the root object recursively as a colour
 * or a string, keeping each string and each object or class introduced with tagNew in a table, so
 * that later references can name it by index.
 */
#include "platform/ArchivedColor.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::ArchivedColor {

namespace {

// Head bytes of the stream, as signed chars. Any other head byte starts a plain integer.
constexpr int tagInteger2 = -127;
constexpr int tagInteger4 = -126;
constexpr int tagFloatingPoint = -125;
constexpr int tagNew = -124;
constexpr int tagNil = -123;
constexpr int tagEndOfObject = -122;
// Head bytes from -127 up to this value are tags, never plain integers, so a one-byte plain
// integer runs from -110 to 127.
constexpr int lastTag = -111;
// Shared strings and objects are referred to by their index in their table plus this value.
constexpr int firstReferenceNumber = -110;

// The version written; the reader also accepts one less.
constexpr int streamerVersion = 4;
constexpr int systemVersion = 1000;
// The deepest object nesting below the root that the reader follows; only named colours recurse.
constexpr int maximumNesting = 8;

constexpr char colorClass[] = "NSColor";

// The kind numbers as they stand in the stream.
enum class ColorKind : int {
    calibratedRGB = 1,
    deviceRGB = 2,
    calibratedWhite = 3,
    deviceWhite = 4,
    cmyk = 5,
    named = 6,
};

// ---- writing ---------------------------------------------------------------------------

class Writer
{
public:
    // For example, 4 is the single byte 4; 1000 is tagInteger2 followed by E8 03; -200 also takes
    // the two-byte form, because it is below -110.
    void integer(qint64 value)
    {
        if (value >= lastTag + 1 && value <= 127) {
            m_bytes.append(char(value));
        } else if (value >= -32768 && value <= 32767) {
            m_bytes.append(char(tagInteger2));
            appendLittleEndian(qint16(value));
        } else {
            m_bytes.append(char(tagInteger4));
            appendLittleEndian(qint32(value));
        }
    }

    // Alpha 1.0 becomes the single byte 1; 0.5 becomes tagFloatingPoint followed by the four
    // little-endian bytes of its float bits.
    void real(float value)
    {
        // Whole numbers that fit a small integer are written as one, as the archiver does.
        if (std::isfinite(value) && value == std::trunc(value) && value >= lastTag + 1 && value <= 127) {
            integer(qint64(value));
            return;
        }
        m_bytes.append(char(tagFloatingPoint));
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        appendLittleEndian(bits);
    }

    // The length as an integer, then the bytes, with no terminator.
    void unsharedString(const QByteArray &text)
    {
        integer(text.size());
        m_bytes.append(text);
    }

    void newSharedString(const QByteArray &text)
    {
        tag(tagNew);
        unsharedString(text);
    }

    // The class, its name as a new shared string and then its version, so a reader adds the class
    // to its object table and the name to its string table.
    void newClass(const QByteArray &name, qint64 version)
    {
        tag(tagNew);
        newSharedString(name);
        integer(version);
    }

    void tag(int tag) { m_bytes.append(char(tag)); }

    QByteArray bytes() const { return m_bytes; }

private:
    template<typename T>
    void appendLittleEndian(T value)
    {
        char buffer[sizeof(T)];
        qToLittleEndian(value, buffer);
        m_bytes.append(buffer, sizeof(T));
    }

    QByteArray m_bytes;
};

// ---- reading ---------------------------------------------------------------------------

// One decoded object: a colour, a string, or something this reader does not need to know.
struct DecodedObject
{
    std::optional<SRGBColor> color;
    std::optional<QByteArray> string;
};

// One entry of the table of shared objects and classes, in the order the stream introduced them.
struct SharedEntry
{
    bool isClass = false;
    std::vector<QByteArray> classChain; // for a class: its name, then its superclasses' names
    std::optional<DecodedObject> object; // for an object, once it has been read
};

class Reader
{
public:
    // Points into the caller's array without copying it, so the array must outlive the reader.
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_end(m_data + bytes.size())
    { }

    std::optional<SRGBColor> rootColor()
    {
        if (!header())
            return std::nullopt;
        // The root's type string must be "@", meaning that an object follows.
        const std::optional<QByteArray> type = sharedString();
        if (!type || *type != "@")
            return std::nullopt;
        const std::optional<DecodedObject> root = object(0);
        if (!root)
            return std::nullopt;
        return root->color;
    }

private:
    // Values of the current object, read one at a time across the type strings that announce
    // them ("c", then "ffff" ...).
    struct TypeCursor
    {
        // The current type string, reused until every character in it has been used.
        QByteArray types;
        qsizetype position = 0;
    };

    bool header()
    {
        const std::optional<qint64> version = integer();
        // Accepts versions 3 and 4; the signature below then fixes the byte order for every later
        // fixed-size read.
        if (!version || (*version != streamerVersion && *version != streamerVersion - 1))
            return false;
        const std::optional<QByteArray> signature = unsharedString();
        if (!signature)
            return false;
        if (*signature == "typedstream")
            m_bigEndian = true;
        else if (*signature != "streamtyped")
            return false;
        return integer().has_value(); // the system version
    }

    // Returns the next byte as a signed value, so 0x82 gives -126, or none at the end of the data.
    std::optional<int> head()
    {
        if (m_data >= m_end)
            return std::nullopt;
        return int(qint8(*m_data++));
    }

    template<typename T>
    std::optional<T> fixed()
    {
        if (m_end - m_data < qsizetype(sizeof(T)))
            return std::nullopt;
        T value = m_bigEndian ? qFromBigEndian<T>(m_data) : qFromLittleEndian<T>(m_data);
        m_data += sizeof(T);
        return value;
    }

    // Integers follow a two-byte or four-byte tag, or are the head byte itself; any other tag is
    // rejected.
    std::optional<qint64> integerAfter(int head)
    {
        switch (head) {
        case tagInteger2:
            if (auto value = fixed<qint16>())
                return *value;
            return std::nullopt;
        case tagInteger4:
            if (auto value = fixed<qint32>())
                return *value;
            return std::nullopt;
        default:
            if (head <= lastTag)
                return std::nullopt;
            return head;
        }
    }

    std::optional<qint64> integer()
    {
        const std::optional<int> first = head();
        if (!first)
            return std::nullopt;
        return integerAfter(*first);
    }

    // Accepts a plain integer in place of a float, since the Writer stores whole-number components
    // that way.
    std::optional<double> real(bool isDouble)
    {
        const std::optional<int> first = head();
        if (!first)
            return std::nullopt;
        if (*first != tagFloatingPoint) {
            if (auto value = integerAfter(*first))
                return double(*value);
            return std::nullopt;
        }
        if (isDouble) {
            const std::optional<quint64> bits = fixed<quint64>();
            if (!bits)
                return std::nullopt;
            double value = 0;
            // The stored bits are copied, not converted, into the floating-point value.
            std::memcpy(&value, &*bits, sizeof value);
            return value;
        }
        const std::optional<quint32> bits = fixed<quint32>();
        if (!bits)
            return std::nullopt;
        float value = 0;
        std::memcpy(&value, &*bits, sizeof value);
        return double(value);
    }

    std::optional<QByteArray> unsharedString()
    {
        const std::optional<qint64> length = integer();
        // Rejects a negative length or one longer than the bytes left.
        if (!length || *length < 0 || *length > m_end - m_data)
            return std::nullopt;
        QByteArray text(reinterpret_cast<const char *>(m_data), qsizetype(*length));
        m_data += *length;
        return text;
    }

    // A reference number minus -110 gives the table index: head -110 is entry 0 and -108 is entry
    // 2; any index outside the table is rejected.
    std::optional<qsizetype> referenceIndex(int head, qsizetype tableSize)
    {
        const std::optional<qint64> number = integerAfter(head);
        if (!number)
            return std::nullopt;
        const qint64 index = *number - firstReferenceNumber;
        if (index < 0 || index >= tableSize)
            return std::nullopt;
        return qsizetype(index);
    }

    // Nil gives none, a new string is appended to the string table, and anything else must refer
    // to one already there. In encode's stream, "@" is 0, "NSColor" 1, "NSObject" 2, "c" 3 and
    // "ffff" 4.
    std::optional<QByteArray> sharedString()
    {
        const std::optional<int> first = head();
        if (!first || *first == tagNil)
            return std::nullopt;
        if (*first == tagNew) {
            std::optional<QByteArray> text = unsharedString();
            if (text)
                m_strings.push_back(*text);
            return text;
        }
        const std::optional<qsizetype> index = referenceIndex(*first, qsizetype(m_strings.size()));
        if (!index)
            return std::nullopt;
        return m_strings[size_t(*index)];
    }

    // The class chain of a new object: each new class is added to the shared table, and a
    // reference to a class read earlier ends the chain with that class's own chain.
    std::optional<std::vector<QByteArray>> classChain()
    {
        std::vector<QByteArray> names;
        std::vector<size_t> newEntries;
        for (;;) {
            const std::optional<int> first = head();
            if (!first)
                return std::nullopt;
            if (*first == tagNil)
                break;
            if (*first == tagNew) {
                const std::optional<QByteArray> name = sharedString();
                if (!name || !integer()) // the class version
                    return std::nullopt;
                // Each new class takes its shared-table slot as soon as it is read, before its
                // superclasses do.
                newEntries.push_back(m_shared.size());
                m_shared.push_back(SharedEntry {true, {}, std::nullopt});
                names.push_back(*name);
                continue;
            }
            const std::optional<qsizetype> index = referenceIndex(*first, qsizetype(m_shared.size()));
            // A reference must name a class entry, not an object entry.
            if (!index || !m_shared[size_t(*index)].isClass)
                return std::nullopt;
            const std::vector<QByteArray> inherited = m_shared[size_t(*index)].classChain;
            names.insert(names.end(), inherited.begin(), inherited.end());
            break;
        }
        // A chain that is nil at once names no class and is rejected.
        if (names.empty())
            return std::nullopt;
        for (size_t i = 0; i < newEntries.size(); ++i)
            m_shared[newEntries[i]].classChain.assign(names.begin() + qsizetype(i), names.end());
        return names;
    }

    // Nil gives an empty DecodedObject, with neither a colour nor a string; a reference gives the
    // object stored earlier.
    std::optional<DecodedObject> object(int depth)
    {
        if (depth > maximumNesting)
            return std::nullopt;
        const std::optional<int> first = head();
        if (!first)
            return std::nullopt;
        if (*first == tagNil)
            return DecodedObject {};
        if (*first != tagNew) {
            const std::optional<qsizetype> index = referenceIndex(*first, qsizetype(m_shared.size()));
            if (!index || m_shared[size_t(*index)].isClass)
                return std::nullopt;
            return m_shared[size_t(*index)].object; // none while that object is still being read
        }
        // The slot is reserved before the class chain is read, so the object's index comes before
        // its classes' indexes: in encode's stream the root is 0, NSColor 1 and NSObject 2.
        const size_t slot = m_shared.size();
        m_shared.push_back(SharedEntry {});
        const std::optional<std::vector<QByteArray>> chain = classChain();
        if (!chain)
            return std::nullopt;
        const auto inherits = [&chain](const char *name) {
            return std::find(chain->begin(), chain->end(), QByteArray(name)) != chain->end();
        };
        TypeCursor cursor;
        DecodedObject decoded;
        if (inherits(colorClass)) {
            decoded.color = colorBody(cursor, depth);
            if (!decoded.color)
                return std::nullopt;
        } else if (inherits("NSString")) {
            decoded.string = stringBody(cursor);
            if (!decoded.string)
                return std::nullopt;
        } else {
            return std::nullopt; // contents of other classes cannot be skipped safely
        }
        // Every announced type must have been used and the end tag must follow; running out of
        // data gives no head, which also fails this check.
        if (cursor.position != cursor.types.size() || head() != tagEndOfObject)
            return std::nullopt;
        m_shared[slot].object = decoded;
        return decoded;
    }

    // The type character of the next value of the current object.
    std::optional<char> nextType(TypeCursor &cursor)
    {
        // When the current type string is used up, the next value's type comes from a new shared
        // string; an empty one is rejected.
        if (cursor.position >= cursor.types.size()) {
            const std::optional<QByteArray> types = sharedString();
            if (!types || types->isEmpty())
                return std::nullopt;
            cursor.types = *types;
            cursor.position = 0;
        }
        return cursor.types.at(cursor.position++);
    }

    std::optional<double> number(TypeCursor &cursor)
    {
        const std::optional<char> type = nextType(cursor);
        if (!type)
            return std::nullopt;
        // Float and double types are read as reals; each integer type letter is read as a tagged
        // integer.
        switch (*type) {
        case 'f':
            return real(false);
        case 'd':
            return real(true);
        case 'c':
        case 'C':
        case 's':
        case 'S':
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'q':
        case 'Q':
            if (auto value = integer())
                return double(*value);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    // Reads the nested object one level deeper, so that maximumNesting bounds the recursion.
    std::optional<DecodedObject> objectValue(TypeCursor &cursor, int depth)
    {
        if (nextType(cursor) != '@')
            return std::nullopt;
        return object(depth + 1);
    }

    // A string body is the '+' type followed by its raw bytes.
    std::optional<QByteArray> stringBody(TypeCursor &cursor)
    {
        if (nextType(cursor) != '+')
            return std::nullopt;
        return unsharedString();
    }

    std::optional<SRGBColor> colorBody(TypeCursor &cursor, int depth)
    {
        // The first value, announced by "c", is the colour-space kind, and only 1 to 6 pass.
        const std::optional<double> kind = number(cursor);
        if (!kind || *kind < int(ColorKind::calibratedRGB) || *kind > int(ColorKind::named))
            return std::nullopt;
        // Each component must be finite and is clamped, so 1.3 becomes 1 and -0.2 becomes 0.
        const auto components = [&](int count) -> std::optional<std::vector<float>> {
            std::vector<float> values;
            for (int i = 0; i < count; ++i) {
                const std::optional<double> value = number(cursor);
                if (!value || !std::isfinite(*value))
                    return std::nullopt;
                values.push_back(float(std::clamp(*value, 0.0, 1.0)));
            }
            return values;
        };
        switch (ColorKind(int(*kind))) {
        case ColorKind::calibratedRGB:
        case ColorKind::deviceRGB:
            if (auto c = components(4))
                return SRGBColor {(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
            return std::nullopt;
        case ColorKind::calibratedWhite:
        case ColorKind::deviceWhite:
            // Grey is the white value copied into all three channels, followed by alpha.
            if (auto c = components(2))
                return SRGBColor {(*c)[0], (*c)[0], (*c)[0], (*c)[1]};
            return std::nullopt;
        case ColorKind::cmyk:
            if (auto c = components(5)) {
                // For example, c = 0.2 and k = 0.5 give black 0.5 and red 0.8 × 0.5 = 0.4.
                const float black = 1 - (*c)[3];
                return SRGBColor {
                    (1 - (*c)[0]) * black, (1 - (*c)[1]) * black, (1 - (*c)[2]) * black, (*c)[4]};
            }
            return std::nullopt;
        case ColorKind::named: {
            // The catalogue and colour names, then the colour they stand for.
            for (int i = 0; i < 2; ++i) {
                const std::optional<DecodedObject> name = objectValue(cursor, depth);
                // The two names may be strings or nil, but not colours.
                if (!name || name->color)
                    return std::nullopt;
            }
            const std::optional<DecodedObject> color = objectValue(cursor, depth);
            if (!color)
                return std::nullopt;
            // None when the third object is a string or nil.
            return color->color;
        }
        }
        return std::nullopt;
    }

    const uchar *m_data;
    const uchar *m_end;
    // Set only by the "typedstream" signature.
    bool m_bigEndian = false;
    // Strings in the order the stream introduced them; references to strings index this table.
    std::vector<QByteArray> m_strings;
    // Objects and classes in the order they were introduced; the object table that references
    // index.
    std::vector<SharedEntry> m_shared;
};

} // namespace

QByteArray encode(const SRGBColor &color)
{
    Writer writer;
    writer.integer(streamerVersion);
    writer.unsharedString("streamtyped");
    writer.integer(systemVersion);
    writer.newSharedString("@");
    // The root object's class chain runs through both new classes and ends with the nil tag.
    writer.tag(tagNew); // the root object
    writer.newClass(colorClass, 0);
    writer.newClass("NSObject", 0);
    writer.tag(tagNil); // end of the class chain
    // "c" announces the kind, and "ffff" the four float components.
    writer.newSharedString("c");
    writer.integer(int(ColorKind::calibratedRGB));
    writer.newSharedString("ffff");
    writer.real(color.red);
    writer.real(color.green);
    writer.real(color.blue);
    writer.real(color.alpha);
    writer.tag(tagEndOfObject);
    return writer.bytes();
}

std::optional<SRGBColor> decode(const QByteArray &bytes)
{
    // The Reader is a temporary, so it never outlives the bytes it points into.
    return Reader(bytes).rootColor();
}

} // namespace platform::ArchivedColor
