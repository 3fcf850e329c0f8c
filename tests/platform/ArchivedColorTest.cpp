/*
 * Builds typed-stream bytes by hand and checks the colour archive codec against them. encode must
 * write the exact layout, decode must read each colour kind into sRGB, and a round trip must
 * return the same components. Small helpers append stream pieces in order, colorStart builds the
 * prefix every colour shares, and fixtures() pairs each stream with its expected result. The last
 * test feeds decode seeded noise, every strict prefix of valid streams and randomly damaged
 * copies; none may yield a colour outside 0 to 1.
 */
#include "platform/ArchivedColor.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::SRGBColor;
namespace ArchivedColor = platform::ArchivedColor;

namespace {

// Pieces of a hand-written stream, so that fixtures read like the format.
QByteArray bytes(std::initializer_list<int> values)
{
    // Each int is narrowed to char, so only its low eight bits survive; a value such as 0x84
    // becomes a single byte.
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

QByteArray counted(const QByteArray &text)
{
    // Prefixes the text with its length as one byte, e.g. counted("NSColor") is 0x07 followed by
    // the seven letters. A text of 256 bytes or more would not fit that single length byte.
    return bytes({int(text.size())}) + text;
}

QByteArray newString(const QByteArray &text)
{
    return bytes({0x84}) + counted(text);
}

QByteArray littleFloat(float value)
{
    char buffer[4];
    // The buffer holds exactly the four bytes qToLittleEndian writes for a float, and the piece
    // then starts with 0x83.
    qToLittleEndian(value, buffer);
    return bytes({0x83}) + QByteArray(buffer, 4);
}

QByteArray header()
{
    return bytes({0x04}) + counted("streamtyped") + bytes({0x81, 0xe8, 0x03});
}

// Root object of class NSColor (shared strings: "@" 0, "NSColor" 1, "NSObject" 2, "c" 3;
// shared objects: the colour 0, class NSColor 1, class NSObject 2), then its kind.
QByteArray colorStart(int kind)
{
    return header() + newString("@") + bytes({0x84, 0x84}) + newString("NSColor") + bytes({0x00, 0x84})
        + newString("NSObject") + bytes({0x00, 0x85}) + newString("c") + bytes({kind});
}

QByteArray floats(std::initializer_list<float> values)
{
    // The signature string holds one 'f' per value, so floats({0.5f, 1.0f}) gives "ff" and then
    // two little-endian floats. The caller adds the closing 0x86 itself.
    QByteArray out = newString(QByteArray(qsizetype(values.size()), 'f'));
    for (float value : values)
        out += littleFloat(value);
    return out;
}

struct Fixture
{
    const char *name;
    QByteArray bytes;
    std::optional<SRGBColor> expected;
};

std::vector<Fixture> fixtures()
{
    // NaN compares false against every bound, which the "NaN component" fixture uses to check that
    // such a component is refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A named colour: catalogue and name are NSString objects (class NSString is shared object 4,
    // "+" shared string 6), then the colour itself (class NSColor by reference, "c" by reference).
    const QByteArray catalogue = bytes({0x84, 0x84}) + newString("NSString") + bytes({0x01, 0x94})
        + newString("+") + counted("System") + bytes({0x86});
    const QByteArray name = bytes({0x84, 0x96, 0x98}) + counted("labelColor") + bytes({0x86});
    const QByteArray nested =
        bytes({0x84, 0x93, 0x95, 0x02}) + floats({0.5f, 0.25f, 1.0f, 1.0f}) + bytes({0x86});
    // Same body as the little-endian streams, but with the other signature text and the two
    // version bytes swapped. colorStart(1).mid(header().size()) drops the little-endian header and
    // keeps the rest.
    QByteArray bigEndian = bytes({0x04}) + counted("typedstream") + bytes({0x81, 0x03, 0xe8})
        + colorStart(1).mid(header().size());
    // The first component is a big-endian float, expected to read as 0.25. The following 0, 1, 1
    // are single-byte whole values like those encode writes.
    bigEndian += newString("ffff") + bytes({0x83, 0x3e, 0x80, 0x00, 0x00, 0x00, 0x01, 0x01, 0x86});
    // The signature "dddd" announces four doubles, each eight little-endian bytes after 0x83,
    // which must come out as the float components.
    QByteArray doubles = colorStart(1) + newString("dddd");
    for (double value : {0.5, 0.0, 1.0, 0.75}) {
        char buffer[8];
        qToLittleEndian(value, buffer);
        doubles += bytes({0x83}) + QByteArray(buffer, 8);
    }
    doubles += bytes({0x86});
    // The CMYK expectation matches (1 − c)(1 − k) per channel: with c, m, y, k = 1, 0, 0.5, 0.5
    // that gives red 0, green 0.5 and blue 0.25.
    return {
        {"device RGB", colorStart(2) + floats({0.2f, 0.4f, 0.6f, 0.8f}) + bytes({0x86}),
            SRGBColor {0.2f, 0.4f, 0.6f, 0.8f}},
        {"calibrated white", colorStart(3) + floats({0.5f, 1.0f}) + bytes({0x86}),
            SRGBColor {0.5f, 0.5f, 0.5f, 1}},
        {"device white", colorStart(4) + floats({0.0f, 0.25f}) + bytes({0x86}), SRGBColor {0, 0, 0, 0.25f}},
        {"CMYK", colorStart(5) + floats({1.0f, 0.0f, 0.5f, 0.5f, 1.0f}) + bytes({0x86}),
            SRGBColor {0.0f, 0.5f, 0.25f, 1}},
        {"named", colorStart(6) + newString("@@@") + catalogue + name + nested + bytes({0x86}),
            SRGBColor {0.5f, 0.25f, 1, 1}},
        {"big-endian stream", bigEndian, SRGBColor {0.25f, 0, 1, 1}},
        {"double components", doubles, SRGBColor {0.5f, 0, 1, 0.75f}},
        {"components beyond 0 to 1 are clamped",
            colorStart(1) + floats({1.5f, -0.5f, 0.5f, 2.0f}) + bytes({0x86}), SRGBColor {1, 0, 0.5f, 1}},
        {"unknown kind", colorStart(7) + floats({0.5f, 0.5f, 0.5f, 1}) + bytes({0x86}), std::nullopt},
        {"NaN component", colorStart(1) + floats({nan, 0.5f, 0.5f, 1}) + bytes({0x86}), std::nullopt},
        {"too few components", colorStart(1) + floats({0.5f, 0.5f, 1}) + bytes({0x86}), std::nullopt},
        {"no end of object", colorStart(1) + floats({0.5f, 0.5f, 0.5f, 1}), std::nullopt},
        {"nil root", header() + newString("@") + bytes({0x85}), std::nullopt},
        {"root of another class",
            header() + newString("@") + bytes({0x84, 0x84}) + newString("NSString") + bytes({0x01, 0x85})
                + newString("+") + counted("white") + bytes({0x86}),
            std::nullopt},
        {"wrong signature",
            QByteArray(colorStart(1)).replace("streamtyped", "streamtypes") + floats({1, 1, 1, 1})
                + bytes({0x86}),
            std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
}

bool isValidColor(const SRGBColor &c)
{
    for (float v : {c.red, c.green, c.blue, c.alpha}) {
        // The negated range test also rejects NaN, since every comparison with NaN is false.
        if (!(v >= 0 && v <= 1))
            return false;
    }
    return true;
}

} // namespace

TEST(ArchivedColor, EncodesAnRgbColorInTheArchiverLayout)
{
    // Comparing hex with spaces makes a mismatch show byte by byte in the failure message.
    const QByteArray expected = colorStart(1) + newString("ffff") + bytes({0x01, 0x01, 0x01, 0x01, 0x86});
    EXPECT_EQ(ArchivedColor::encode(SRGBColor {1, 1, 1, 1}).toHex(' '), expected.toHex(' '));
    // Whole components are written as small integers, the others as 32-bit floats.
    const QByteArray mixed = colorStart(1) + newString("ffff") + littleFloat(0.5f) + bytes({0x00, 0x01})
        + littleFloat(0.25f) + bytes({0x86});
    EXPECT_EQ(ArchivedColor::encode(SRGBColor {0.5f, 0, 1, 0.25f}).toHex(' '), mixed.toHex(' '));
}

TEST(ArchivedColor, RoundTripIsExact)
{
    // Edge cases are tiny magnitudes, the largest float below 1 and a negative zero.
    std::vector<SRGBColor> colors = {
        {1, 1, 1, 1},
        {0, 0, 0, 0},
        {0.1f, 0.2f, 0.3f, 0.4f},
        {1e-30f, 0.99999994f, 0.5f, 1},
        {-0.0f, 0.0f, 1.0f, 0.8f},
    };
    // A fixed seed makes the 500 extra colours the same on every run; generateDouble stays in [0,
    // 1).
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i) {
        colors.push_back({float(random.generateDouble()), float(random.generateDouble()),
            float(random.generateDouble()), float(random.generateDouble())});
    }
    for (const SRGBColor &color : colors) {
        const std::optional<SRGBColor> decoded = ArchivedColor::decode(ArchivedColor::encode(color));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, color) << color.red << " " << color.green << " " << color.blue << " "
                                   << color.alpha;
    }
}

TEST(ArchivedColor, ReadsEveryColorKindAndRefusesTheRest)
{
    for (const Fixture &fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::optional<SRGBColor> decoded = ArchivedColor::decode(fixture.bytes);
        ASSERT_EQ(decoded.has_value(), fixture.expected.has_value());
        if (decoded) {
            EXPECT_EQ(*decoded, *fixture.expected);
        }
    }
}

TEST(ArchivedColor, RandomTruncatedOrDamagedBytesNeverCrashAndGiveNoColor)
{
    QRandomGenerator random(2024);
    // Random bytes, with and without a valid header in front.
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 199 bytes, and each byte can be any of 256 values. Without the
        // header in front, nothing may decode.
        QByteArray noise(qsizetype(random.bounded(200)), Qt::Uninitialized);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        EXPECT_FALSE(ArchivedColor::decode(noise).has_value());
        const std::optional<SRGBColor> withHeader = ArchivedColor::decode(header() + noise);
        if (withHeader) {
            EXPECT_TRUE(isValidColor(*withHeader));
        }
    }
    // Every strict prefix of a valid stream is incomplete.
    std::vector<QByteArray> valid = {ArchivedColor::encode({0.3f, 0.6f, 0.9f, 1})};
    // Only fixtures that decode to a colour count as valid streams for the prefix and damage
    // checks.
    for (const Fixture &fixture : fixtures()) {
        if (fixture.expected)
            valid.push_back(fixture.bytes);
    }
    for (const QByteArray &stream : valid) {
        // length stops one short of the full size, so the complete stream itself is never decoded
        // here.
        for (qsizetype length = 0; length < stream.size(); ++length)
            EXPECT_FALSE(ArchivedColor::decode(stream.left(length)).has_value())
                << stream.toHex().constData();
    }
    // Damaged bytes: any result is a colour within range.
    for (int i = 0; i < 20000; ++i) {
        QByteArray damaged = valid[size_t(random.bounded(int(valid.size())))];
        // n is 1 to 3, and positions may repeat, so fewer bytes than n may end up changed.
        for (int k = 0, n = 1 + random.bounded(3); k < n; ++k)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        if (const std::optional<SRGBColor> decoded = ArchivedColor::decode(damaged)) {
            EXPECT_TRUE(isValidColor(*decoded));
        }
    }
}
