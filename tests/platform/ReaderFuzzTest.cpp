// Hostile inputs for the readers of stored files: documents nested far deeper than any real one,
// very wide ones, and valid documents mutated at random for a bounded time. The readers must
// answer (a value or a refusal) without crashing; KORVANE_FUZZ_SECONDS sets the time per reader.

#include "platform/ArchivedColor.h"
#include "platform/PropertyList.h"

#include "support/MessageCapture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

qint64 fuzzBudgetMs()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("KORVANE_FUZZ_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? qint64(seconds * 1000) : 1500;
}

QByteArray plistDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

QByteArray nested(const QByteArray &open, const QByteArray &close, int depth, const QByteArray &core = {})
{
    return open.repeated(depth) + core + close.repeated(depth);
}

// One byte-level change: a byte replaced, a run removed, duplicated or moved, or a piece of
// markup inserted that the reader gives a meaning to.
QByteArray mutated(QByteArray bytes, QRandomGenerator &random, const QList<QByteArray> &dictionary)
{
    const int changes = 1 + int(random.bounded(4));
    for (int c = 0; c < changes; ++c) {
        const qsizetype size = bytes.size();
        const qsizetype at = size > 0 ? qsizetype(random.bounded(quint32(size))) : 0;
        const qsizetype length = qMin<qsizetype>(size - at, 1 + random.bounded(16));
        switch (random.bounded(5)) {
        case 0:
            if (size > 0)
                bytes[at] = char(random.bounded(256));
            break;
        case 1:
            bytes.remove(at, length);
            break;
        case 2:
            bytes.insert(at, bytes.mid(at, length));
            break;
        case 3:
            bytes.insert(qsizetype(random.bounded(quint32(size + 1))), bytes.mid(at, length));
            bytes.remove(at, length);
            break;
        default:
            bytes.insert(at, dictionary.at(qsizetype(random.bounded(quint32(dictionary.size())))));
            break;
        }
    }
    return bytes;
}

} // namespace

TEST(ReaderFuzz, PropertyListNestingIsBoundedWithAClearError)
{
    struct Case
    {
        const char *name;
        QByteArray open;
        QByteArray close;
    };
    const Case cases[] = {
        {"arrays", "<array>", "</array>"},
        {"dictionaries", "<dict><key>k</key>", "</dict>"},
        {"mixed", "<array><dict><key>k</key>", "</dict></array>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // As deep as a hostile preset file makes it: refused with the reason, no stack overflow.
        QString error;
        EXPECT_FALSE(PropertyList::fromXml(plistDocument(nested(c.open, c.close, 20000)), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("nest deeper"))) << error.toStdString();
        // An unclosed document as deep is refused as well.
        EXPECT_FALSE(PropertyList::fromXml(plistDocument(c.open.repeated(20000))));
    }
    // Nesting well beyond what settings use still reads.
    const std::optional<QVariant> deep =
        PropertyList::fromXml(plistDocument(nested("<array>", "</array>", 200, "<integer>7</integer>")));
    ASSERT_TRUE(deep.has_value());
    QVariant inner = *deep;
    for (int level = 0; level < 200; ++level)
        inner = inner.toList().value(0);
    EXPECT_EQ(inner, QVariant(qint64(7)));
}

TEST(ReaderFuzz, PropertyListReadsWideDocuments)
{
    QByteArray items;
    for (int i = 0; i < 100000; ++i)
        items += "<integer>" + QByteArray::number(i) + "</integer>";
    const std::optional<QVariant> wide = PropertyList::fromXml(plistDocument("<array>" + items + "</array>"));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->toList().size(), 100000);
    EXPECT_EQ(wide->toList().last(), QVariant(qint64(99999)));

    // A damaged dictionary as wide is read entry by entry at the same linear cost.
    QByteArray entries;
    for (int i = 0; i < 100000; ++i)
        entries +=
            "\n\t<key>" + QByteArray::number(i) + "</key><dict><key>n</key><integer>1</integer></dict>";
    entries.replace(entries.indexOf("<key>50000</key>") + 20, 1, "\xff");
    testsupport::MessageCapture quiet;
    EXPECT_EQ(
        PropertyList::readDictionary(plistDocument("<dict>" + entries + "\n</dict>")).entries.size(), 99999);
}

TEST(ReaderFuzz, PropertyListSurvivesMutatedDocuments)
{
    const QVariantMap preset {
        {QStringLiteral("name"), QStringLiteral("Web <small> & \"quoted\"")},
        {QStringLiteral("creationDate"), QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)},
        {QStringLiteral("watermarks"),
            QVariantList {QVariantMap {{QStringLiteral("opacity"), 0.8},
                              {QStringLiteral("color"), QByteArray("\x04\x0bstreamtyped", 13)}},
                QVariantMap {{QStringLiteral("type"), qint64(3)}, {QStringLiteral("on"), true}}}},
        {QStringLiteral("resize"), QVariantMap {{QStringLiteral("width"), qint64(1200)}}},
    };
    const QByteArray valid = *PropertyList::toXml(preset);
    const QList<QByteArray> dictionary = {"<array>", "</array>", "<dict>", "</dict>", "<key>", "</key>",
        "<integer>", "<real>", "<data>", "<date>", "<!--", "<![CDATA[", "&amp;", "&#0;", "<!DOCTYPE x [",
        "<!ENTITY e \"aaaa\">", "&e;", "\xff\xfe", "<true/>", "</plist>"};
    testsupport::MessageCapture quiet; // readers warn about the values they leave out
    QRandomGenerator random(15);
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (timer.elapsed() < fuzzBudgetMs()) {
        QByteArray input = valid;
        for (int generation = 0; generation < 4; ++generation) {
            input = mutated(input, random, dictionary);
            QString error;
            const std::optional<QVariant> value = PropertyList::fromXml(input, &error);
            ASSERT_TRUE(value.has_value() || !error.isEmpty()) << input.toStdString();
            // What the salvage keeps of a malformed document never passes for the whole of it.
            if (!value) {
                ASSERT_FALSE(PropertyList::readDictionary(input).isComplete());
            }
            ++runs;
        }
    }
    EXPECT_GT(runs, 100);
}

TEST(ReaderFuzz, ArchivedColorSurvivesDeepAndMutatedStreams)
{
    // Named colours inside named colours, far deeper than the format's own use.
    const QByteArray start = ArchivedColor::encode({0.25f, 0.5f, 0.75f, 1}).left(40);
    EXPECT_FALSE(ArchivedColor::decode(start + QByteArray("\x84\x84\x84\x06@@@", 8).repeated(20000)));

    std::vector<QByteArray> valid;
    QRandomGenerator random(16);
    for (int i = 0; i < 8; ++i)
        valid.push_back(ArchivedColor::encode({float(random.generateDouble()), float(random.generateDouble()),
            float(random.generateDouble()), float(random.generateDouble())}));
    const QList<QByteArray> dictionary = {"\x84", "\x85", "\x86", "\x81\xff\xff", "\x82\xff\xff\xff\x7f",
        "\x83", "\x92", "\x93", "\x94", "\x06", "@@@", "+", "c", "ffff", "dddd"};
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (timer.elapsed() < fuzzBudgetMs()) {
        QByteArray input = valid[size_t(random.bounded(quint32(valid.size())))];
        for (int generation = 0; generation < 4; ++generation) {
            input = mutated(input, random, dictionary);
            if (const std::optional<SRGBColor> color = ArchivedColor::decode(input)) {
                for (float component : {color->red, color->green, color->blue, color->alpha})
                    ASSERT_TRUE(component >= 0 && component <= 1) << input.toHex().constData();
            }
            ++runs;
        }
    }
    EXPECT_GT(runs, 100);
}
