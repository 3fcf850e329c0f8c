/*
 * Tests the parser for .strings tables, lookups across the named tables in a folder, the choice of
 * a localisation folder from the preferred languages, and printf-style formatting with %@
 * placeholders. Parse errors must name a line. A lookup falls back from the table's value to the
 * caller's fallback and then to the key itself. Formatting always returns text: placeholders it
 * cannot fill are left empty, and markers it does not know are left as written.
 */
#include "platform/StringTable.h"
#include "platform/Bundle.h"
#include "platform/StringFormat.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StringTable, ParsesTheStringsFormat)
{
    // The text opens with a byte order mark and mixes both comment styles, spaces or none around
    // the equals sign, an unquoted key, a key with no value (which maps to itself) and a \U
    // escape.
    const QString text =
        QStringLiteral("\xFEFF/* header comment */\n"
                       "\"plain\" = \"Plain text\";\n"
                       "// line comment\n"
                       "\"escapes\" = \"a \\\"quote\\\", a \\\\ backslash,\\na new line and \\U00e9\";\n"
                       "\"key with spaces\"=\"no spaces around\";\n"
                       "bare.key = \"bare\";\n"
                       "\"same\";\n"
                       "\"unicode ü\" = \"Größe\";\n");
    QString error;
    const std::optional<StringTable> table = StringTable::parse(text, &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->value(QStringLiteral("plain")), QStringLiteral("Plain text"));
    EXPECT_EQ(table->value(QStringLiteral("escapes")),
        QStringLiteral("a \"quote\", a \\ backslash,\na new line and \u00e9"));
    EXPECT_EQ(table->value(QStringLiteral("key with spaces")), QStringLiteral("no spaces around"));
    EXPECT_EQ(table->value(QStringLiteral("bare.key")), QStringLiteral("bare"));
    EXPECT_EQ(table->value(QStringLiteral("same")), QStringLiteral("same"));
    EXPECT_EQ(table->value(QStringLiteral("unicode ü")), QStringLiteral("Größe"));
    EXPECT_FALSE(table->value(QStringLiteral("missing")));
}

TEST(StringTable, MalformedTablesAreRefusedWithALine)
{
    // Each case breaks a different rule of the syntax, and each error must begin with "line " so
    // the spot can be found.
    const char *const cases[] = {
        "\"a\" = \"b\"", // missing semicolon
        "\"a\" = \"unterminated;",
        "\"a\" = ;",
        "/* open comment",
        "= \"b\";",
    };
    for (const char *text : cases) {
        QString error;
        EXPECT_FALSE(StringTable::parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_TRUE(error.startsWith(QStringLiteral("line "))) << text;
    }
}

TEST(StringTable, LocalizedTablesFallBackToValueThenKey)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("Localizable.strings"), "\"hello\" = \"Hello\";");
    dir.write(QStringLiteral("MainMenu.strings"), "\"MainMenu_File\" = \"File\";");
    // A table that fails to parse behaves like an absent one: a lookup in it falls back to the
    // key.
    dir.write(QStringLiteral("Broken.strings"), "\"oops\" = ");
    LocalizedTables tables(dir.path());
    // An empty table name reads Localizable.strings, which is where "hello" is found.
    EXPECT_EQ(tables.localizedString(QStringLiteral("hello"), QString(), QString()), QStringLiteral("Hello"));
    EXPECT_EQ(tables.localizedString(QStringLiteral("MainMenu_File"), QString(), QStringLiteral("MainMenu")),
        QStringLiteral("File"));
    EXPECT_EQ(tables.localizedString(QStringLiteral("missing"), QStringLiteral("fallback"), QString()),
        QStringLiteral("fallback"));
    // With no fallback given (a null QString), the key itself is returned.
    EXPECT_EQ(
        tables.localizedString(QStringLiteral("missing"), QString(), QString()), QStringLiteral("missing"));
    EXPECT_EQ(tables.localizedString(QStringLiteral("oops"), QString(), QStringLiteral("Broken")),
        QStringLiteral("oops"));
    EXPECT_EQ(tables.localizedString(QStringLiteral("hello"), QString(), QStringLiteral("NoSuchTable")),
        QStringLiteral("hello"));
}

TEST(Bundle, PicksTheFirstPreferredLanguageThatHasTables)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("l10n/en.lproj/Localizable.strings"), "\"k\" = \"en\";");
    dir.write(QStringLiteral("l10n/de.lproj/Localizable.strings"), "\"k\" = \"de\";");
    dir.write(QStringLiteral("l10n/pt_BR.lproj/Localizable.strings"), "\"k\" = \"pt_BR\";");
    struct Case
    {
        QStringList preferred;
        const char *expected;
    };
    // de-AT matches the de folder by its language alone. pt-BR matches pt_BR through its region.
    // fr-FR has no folder, so the next preference, de, wins. ja has no folder at all and ends up
    // with en.
    const Case cases[] = {
        {{QStringLiteral("de-AT"), QStringLiteral("en")}, "de"},
        {{QStringLiteral("pt-BR")}, "pt_BR"},
        {{QStringLiteral("fr-FR"), QStringLiteral("de")}, "de"},
        {{QStringLiteral("ja")}, "en"},
    };
    for (const Case &c : cases) {
        Bundle bundle(dir.path(), c.preferred);
        EXPECT_EQ(bundle.preferredLocalization(), QString::fromUtf8(c.expected));
        EXPECT_EQ(
            bundle.localizedString(QStringLiteral("k"), QString(), QString()), QString::fromUtf8(c.expected));
    }
    Bundle bundle(dir.path(), {QStringLiteral("en")});
    // pathForResource returns the folder under l10n and nothing for a language that has no folder.
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("de"), QStringLiteral("lproj")),
        dir.file(QStringLiteral("l10n/de.lproj")));
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("fr"), QStringLiteral("lproj")));
}

TEST(StringFormat, FillsPlaceholdersAndNeverBreaksOnAMismatch)
{
    struct Case
    {
        const char *format;
        QVariantList arguments;
        const char *expected;
    };
    // Positional %2$@ takes the arguments out of order. A missing argument becomes empty, and a
    // string given for %d, or an index past the end, yields an empty result. %% gives a single
    // percent, while a trailing lone % and the unknown %k pass through unchanged.
    const Case cases[] = {
        {"%@ of %@", {QStringLiteral("a"), QStringLiteral("b")}, "a of b"},
        {"%d of %ld files", {3, qint64(10)}, "3 of 10 files"},
        {"%lu%%", {qulonglong(50)}, "50%"},
        {"%2$@ before %1$@", {QStringLiteral("one"), QStringLiteral("two")}, "two before one"},
        {"%.1f MB", {2.26}, "2.3 MB"},
        {"%@ and %@", {QStringLiteral("only one")}, "only one and "},
        {"no placeholders", {1, 2}, "no placeholders"},
        {"%d", {QStringLiteral("not a number")}, ""},
        {"%5$@", {1}, ""},
        {"100%", {}, "100%"},
        {"%k stays", {1}, "%k stays"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatString(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
}
