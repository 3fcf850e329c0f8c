/*
 * Tests how Localizer resolves a key: the user language's table first, then the
 * development-language ("en") tables, then the key itself. It also covers key suffixes, the
 * lifetime of the cached English tables, and the messages logged for missing tables and keys.
 * SetUp writes string tables into a temporary directory and installs a main bundle built from it
 * with the language list {"de"}. It also swaps Localizer's clock for m_now, so the cache's expiry
 * is driven by hand. Every setting SetUp and the tests change is process-wide, so TearDown puts
 * each one back; otherwise it would leak into later tests.
 */
#include "model/Localizer.h"

#include "platform/Bundle.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Filled by captureMessage only while it is installed as the Qt message handler; each test that
// reads it clears it first.
QStringList capturedMessages;

// Matches the Qt message-handler signature but keeps only the text, so tests compare plain
// messages regardless of type or context.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

class LocalizerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // English table: "english only" exists only here, so looking it up forces the English
        // fallback.
        m_dir.write(QStringLiteral("l10n/en.lproj/Localizable.strings"),
            "\"both\" = \"Both (en)\";\n\"english only\" = \"English\";\n\"sentinel\" = \"Sentinel (en)\";\n"
            "\"k\" = \"k (en)\";\n");
        // German table: "sentinel" maps to the not-found marker to show it is treated as missing.
        // "k" and its suffixed forms serve the suffix test, and "-a" is what an empty key plus the
        // "-a" suffix looks up.
        m_dir.write(QStringLiteral("l10n/de.lproj/Localizable.strings"),
            "\"both\" = \"Beide\";\n\"sentinel\" = \"__NOT_FOUND__\";\n"
            "\"k\" = \"k\";\n\"k-a\" = \"k-a\";\n\"k-b\" = \"k-b\";\n\"-a\" = \"suffix alone\";\n");
        // A second English table, reached only when a lookup names the table "MainMenu".
        m_dir.write(
            QStringLiteral("l10n/en.lproj/MainMenu.strings"), "\"MainMenu_File\" = \"File (menu table)\";\n");
        useBundle(m_dir.path());
        // m_now counts milliseconds, as the 4000 and 2000 steps against the five-second lifetime
        // show.
        Localizer::setClockForTesting([this] { return m_now; });
    }

    void TearDown() override
    {
        Localizer::setClockForTesting(nullptr);
        // Suffixes, the cached English bundle, the main bundle and the message handler are global,
        // so each is reset here.
        Localizer::setSuffixes({});
        Localizer::cleanNativeBundle();
        platform::Bundle::setMainForTesting(nullptr);
        qInstallMessageHandler(nullptr);
    }

    // The cached English bundle is dropped before the main bundle changes; otherwise tables from
    // the previous root could still answer.
    void useBundle(const QString &root)
    {
        Localizer::cleanNativeBundle();
        platform::Bundle::setMainForTesting(
            std::make_shared<platform::Bundle>(root, QStringList {QStringLiteral("de")}));
    }

    testsupport::TempDir m_dir;
    // Fixed starting time; the expiry test only ever adds to it.
    qint64 m_now = 1'000'000;
};

} // namespace

TEST_F(LocalizerTest, UserLanguageFirstThenDevelopmentLanguageThenTheKey)
{
    // The count is taken as a baseline because earlier lookups in the process may already have
    // opened the bundle.
    const int opened = Localizer::nativeBundleOpenCountForTesting();
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("both")), QStringLiteral("Beide"));
    EXPECT_EQ(Localizer::nativeBundleOpenCountForTesting(), opened) << "a translated key opens no fallback";
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("english only")), QStringLiteral("English"));
    // A key found in no table comes back unchanged.
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("nowhere")), QStringLiteral("nowhere"));
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("MainMenu_File"), QStringLiteral("MainMenu")),
        QStringLiteral("File (menu table)"));
    // A translation that is the sentinel itself counts as missing.
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("sentinel")), QStringLiteral("Sentinel (en)"));
    // nonLocalizedStringForKey skips the German table, so "both" gives the English text even
    // though a German one exists.
    EXPECT_EQ(Localizer::nonLocalizedStringForKey(QStringLiteral("both")), QStringLiteral("Both (en)"));
    EXPECT_EQ(Localizer::nonLocalizedStringForKey(QStringLiteral("nowhere")), QStringLiteral("nowhere"));
}

// Suffixes are tried from the last one set to the first. With {"-a","-b"}, "k-b" is tried first
// and found. With {"-c"}, "k-c" is missing, so the plain "k" answers.
TEST_F(LocalizerTest, SuffixesAreTriedLastFirstBeforeThePlainKey)
{
    Localizer::setSuffixes({QStringLiteral("-a"), QStringLiteral("-b")});
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("k")), QStringLiteral("k-b"));
    Localizer::setSuffixes({QStringLiteral("-b"), QStringLiteral("-a")});
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("k")), QStringLiteral("k-a"));
    Localizer::setSuffixes({QStringLiteral("-c")});
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("k")), QStringLiteral("k"));
    Localizer::setSuffixes({QStringLiteral("-a")});
    // An empty key still gets the suffix appended, so the lookup is "-a" alone.
    EXPECT_EQ(Localizer::localizedStringForKey(QString()), QStringLiteral("suffix alone"));
}

// The English tables expire five seconds after they are opened, not after their last use.
TEST_F(LocalizerTest, DevelopmentLanguageTablesLiveFiveSecondsFromOpening)
{
    const int opened = Localizer::nativeBundleOpenCountForTesting();
    // The first fallback lookup opens the English bundle once.
    Localizer::localizedStringForKey(QStringLiteral("english only"));
    EXPECT_EQ(Localizer::nativeBundleOpenCountForTesting(), opened + 1);
    m_now += 4000;
    // 4000 ms after opening, still inside the five seconds, so the bundle is not reopened.
    Localizer::localizedStringForKey(QStringLiteral("english only"));
    EXPECT_EQ(Localizer::nativeBundleOpenCountForTesting(), opened + 1);
    m_now += 2000; // 6 s after the opening, although only 2 s after the last use
    Localizer::localizedStringForKey(QStringLiteral("english only"));
    EXPECT_EQ(Localizer::nativeBundleOpenCountForTesting(), opened + 2);
    // Dropping the cache forces a reopen on the next fallback, regardless of the clock.
    Localizer::cleanNativeBundle();
    Localizer::localizedStringForKey(QStringLiteral("english only"));
    EXPECT_EQ(Localizer::nativeBundleOpenCountForTesting(), opened + 3);
}

// Uses a bundle with German only, so every lookup that needs English finds no English table.
TEST_F(LocalizerTest, AMissingDevelopmentLanguageIsLoggedOnEveryLookupThatNeedsIt)
{
    testsupport::TempDir noEnglish;
    noEnglish.write(QStringLiteral("l10n/de.lproj/Localizable.strings"), "\"both\" = \"Beide\";");
    useBundle(noEnglish.path());
    capturedMessages.clear();
    qInstallMessageHandler(captureMessage);
    // "both" is answered from German and needs no English, so it logs nothing.
    EXPECT_EQ(Localizer::localizedStringForKey(QStringLiteral("both")), QStringLiteral("Beide"));
    EXPECT_EQ(
        Localizer::localizedStringForKey(QStringLiteral("english only")), QStringLiteral("english only"));
    EXPECT_EQ(Localizer::nonLocalizedStringForKey(QStringLiteral("both")), QStringLiteral("both"));
    qInstallMessageHandler(nullptr);
    // Only the "english only" lookup and the non-localized lookup need English, so there are two
    // messages. The second filter shows that no other message mentions native localization.
    EXPECT_EQ(capturedMessages.filter(QStringLiteral("Can't locate native localization(en)")).size(), 2);
    EXPECT_EQ(capturedMessages.filter(QStringLiteral("native localization")).size(), 2);
}

// Comparing the whole message list shows that the second lookup of the same key adds no report.
TEST_F(LocalizerTest, AKeyMissingEverywhereIsReportedOnce)
{
    capturedMessages.clear();
    qInstallMessageHandler(captureMessage);
    Localizer::localizedStringForKey(QStringLiteral("reported key"));
    Localizer::localizedStringForKey(QStringLiteral("reported key"));
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(capturedMessages,
        QStringList {
            QStringLiteral("Localizer: no text for the key \"reported key\" in the table Localizable")});
}

// A plain TEST without the fixture, so no test bundle is installed; the titles come from whatever
// tables Localizer reaches here.
TEST(LocalizerApplicationTables, StandardButtonsHaveEnglishTexts)
{
    EXPECT_EQ(Localizer::okButtonTitle(), QStringLiteral("OK"));
    EXPECT_EQ(Localizer::cancelButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_EQ(Localizer::yesButtonTitle(), QStringLiteral("Yes"));
    EXPECT_EQ(Localizer::noButtonTitle(), QStringLiteral("No"));
    // These two check only that the title differs from the given string, not any particular text.
    EXPECT_NE(Localizer::dontShowAgainButtonTitle(), QStringLiteral("button-dont-show"));
    EXPECT_NE(Localizer::dontAskAgainButtonTitle(), QStringLiteral("button-dont-ask"));
}
