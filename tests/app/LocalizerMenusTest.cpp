/*
 * Localises a small menu tree from a strings table written into a temporary bundle named Korvane.
 * SetUp writes the table, installs the bundle as the main one and calls cleanNativeBundle;
 * TearDown clears the global validator, calls cleanNativeBundle again and removes the test bundle.
 * The test shows that keys join the table name with the untranslated parent titles by underscores,
 * that the Apple menu takes the application's name, that %@ is filled with that name, that entries
 * without a key keep their text, and that the validator runs only on items carrying the
 * korvaneHandledByApplication property.
 */
#include "app/LocalizerMenus.h"
#include "model/Localizer.h"

#include "platform/Bundle.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LocalizerMenusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.write(QStringLiteral("l10n/en.lproj/MainMenu.strings"),
            "\"MainMenu_File\" = \"Datei\";\n"
            "\"MainMenu_File_Close\" = \"Schließen\";\n"
            "\"MainMenu_File_Export\" = \"Exportieren\";\n"
            "\"MainMenu_File_Export_As JPEG\" = \"Als JPEG\";\n"
            "\"MainMenu_Korvane_About-appName\" = \"Über %@\";\n");
        // CFBundleName is the value used both to rename the Apple menu and to fill %@ in the About
        // entry.
        platform::Bundle::setMainForTesting(
            std::make_shared<platform::Bundle>(m_dir.path(), QStringList {QStringLiteral("en")},
                QVariantMap {{QStringLiteral("CFBundleName"), QStringLiteral("Korvane")}}));
        // Called after the main bundle is replaced, and again in TearDown, so localisation state
        // does not carry from one test to the next.
        Localizer::cleanNativeBundle();
    }
    void TearDown() override
    {
        // The validator is global and the test's lambda captures a local list, so it is cleared
        // before that list is gone.
        LocalizerMenus::setMenuItemValidator(nullptr);
        Localizer::cleanNativeBundle();
        platform::Bundle::setMainForTesting(nullptr);
    }
    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(LocalizerMenusTest, KeysChainThroughSubmenus)
{
    QMenu bar;
    QMenu *apple = bar.addMenu(QStringLiteral("Apple"));
    QAction *about = apple->addAction(QStringLiteral("About-appName"));
    QAction *untranslatedInApple = apple->addAction(QStringLiteral("Preferences"));
    QMenu *file = bar.addMenu(QStringLiteral("File"));
    QAction *close = file->addAction(QStringLiteral("Close"));
    QAction *separator = file->addSeparator();
    QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
    QAction *asJpeg = exportMenu->addAction(QStringLiteral("As JPEG"));
    QAction *untranslated = file->addAction(QStringLiteral("Print"));

    QList<QAction *> validated;
    LocalizerMenus::setMenuItemValidator([&](QAction *item) { validated << item; });
    // Only items with this property go to the validator; Export, As JPEG, About and Print lack it
    // and are not passed.
    close->setProperty("korvaneHandledByApplication", true);
    separator->setProperty("korvaneHandledByApplication", true);

    LocalizerMenus::localizeMenu(&bar, QStringLiteral("MainMenu"), QStringLiteral("MainMenu"));

    EXPECT_EQ(apple->title(), QStringLiteral("Korvane")); // "Apple" becomes the application's name
    // The key is MainMenu_Korvane_About-appName, built from the renamed parent title, and %@
    // becomes the bundle name.
    EXPECT_EQ(about->text(), QStringLiteral("Über Korvane"));
    EXPECT_EQ(untranslatedInApple->text(), QStringLiteral("Preferences"));
    EXPECT_EQ(file->title(), QStringLiteral("Datei"));
    // A submenu's title and the text of its action in the parent are both set.
    EXPECT_EQ(file->menuAction()->text(), QStringLiteral("Datei"));
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(exportMenu->title(), QStringLiteral("Exportieren"));
    // The nested key MainMenu_File_Export_As JPEG chains through the original titles File and
    // Export, not the translated Datei and Exportieren.
    EXPECT_EQ(asJpeg->text(), QStringLiteral("Als JPEG"));
    EXPECT_EQ(untranslated->text(), QStringLiteral("Print"));
    // The separator is in the table under no key, so its text stays empty even though it is
    // validated.
    EXPECT_TRUE(separator->text().isEmpty());
    // Separators keep their empty title but are still validated.
    EXPECT_EQ(validated, (QList<QAction *> {close, separator}));
}
