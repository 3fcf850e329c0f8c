/*
 * Checks font lookup by PostScript name, alias resolution, family listing and trait conversion,
 * both on installed fonts and on registries built from hand-made FontFace lists. makeFace and
 * condensed build those faces, and postScriptNames turns a result into one comparable string.
 * Several tests ask Qt through QFontInfo whether the face it picks matches the one the registry
 * returned. The threading test checks that every thread gets the same object from
 * FontRegistry::shared().
 */
#include "platform/FontRegistry.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::FontFace;
using platform::FontRegistry;

namespace {

// Only the fields the tests compare on are set. width keeps the FontFace default, and every face
// shares one file path unless one is passed.
FontFace makeFace(const QString &postScriptName, const QStringList &families, const QString &style,
    int weight, int slant = 0, const QString &file = QStringLiteral("/fonts/a.ttf"))
{
    FontFace face;
    face.postScriptName = postScriptName;
    face.familyNames = families;
    face.styleName = style;
    face.weight = weight;
    face.slant = slant;
    face.file = file;
    return face;
}

std::string postScriptNames(const std::vector<FontFace> &faces)
{
    // Names are joined with single spaces so a whole ordering compares as one string and prints
    // readably on failure.
    QStringList names;
    for (const FontFace &face : faces)
        names.append(face.postScriptName);
    return names.join(u' ').toStdString();
}

FontFace condensed(FontFace face)
{
    // Changes only the width, so conversions can be checked for keeping it or moving to the
    // nearest one.
    face.width = 75;
    return face;
}

} // namespace

// fonts-liberation2 and fonts-dejavu-core are installed by the setup script.
TEST(FontRegistry, FindsInstalledFacesByExactPostScriptName)
{
    const FontRegistry &fonts = FontRegistry::shared();
    struct Case
    {
        const char *name;
        bool installed;
        const char *family;
        const char *style;
    };
    const Case cases[] = {
        {"LiberationSans", true, "Liberation Sans", "Regular"},
        {"LiberationSans-Bold", true, "Liberation Sans", "Bold"},
        {"DejaVuSans-Oblique", true, "DejaVu Sans", "Oblique"},
        {"liberationsans", false, "", ""}, // names are case-sensitive
        {"LiberationSans ", false, "", ""},
        {"Liberation Sans", false, "", ""}, // a family name is not a PostScript name
        {"NoSuchFont-Regular", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fonts.isInstalled(QString::fromUtf8(c.name)), c.installed);
        const std::optional<FontFace> face = fonts.face(QString::fromUtf8(c.name));
        ASSERT_EQ(face.has_value(), c.installed);
        // A name that isn't installed must not resolve to anything either.
        if (!face) {
            EXPECT_FALSE(fonts.resolve(QString::fromUtf8(c.name)).has_value());
            continue;
        }
        EXPECT_EQ(face->family(), QString::fromUtf8(c.family));
        EXPECT_EQ(face->styleName, QString::fromUtf8(c.style));
        // For an installed name, resolve gives the same face as the direct lookup.
        EXPECT_EQ(fonts.resolve(QString::fromUtf8(c.name)), face);
        // Qt selects exactly that face.
        QFont font = FontRegistry::font(*face);
        // A pixel size is set before QFontInfo asks which face Qt actually matched.
        font.setPixelSize(40);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), face->family());
        EXPECT_EQ(info.styleName(), face->styleName);
    }
}

TEST(FontRegistry, ArialMtResolvesToAMetricCompatibleInstalledFace)
{
    const FontRegistry &fonts = FontRegistry::shared();
    const std::optional<FontFace> face = fonts.resolve(QStringLiteral("ArialMT"));
    ASSERT_TRUE(face.has_value());
    // Only when the real face is missing must resolve fall back to one of these families, in
    // Regular style.
    if (!fonts.isInstalled(QStringLiteral("ArialMT"))) {
        EXPECT_TRUE(
            face->family() == u"Arial" || face->family() == u"Liberation Sans" || face->family() == u"Arimo")
            << face->family().toStdString();
        EXPECT_EQ(face->styleName, QStringLiteral("Regular"));
    }
    QFont font = FontRegistry::font(*face);
    font.setPixelSize(48);
    EXPECT_EQ(QFontInfo(font).family(), face->family());
}

TEST(FontRegistry, AliasTakesTheFirstInstalledFamilyInItsStyle)
{
    const FontFace arimoBold = makeFace("Arimo-Bold", {"Arimo"}, "Bold", 200);
    const FontFace arimo = makeFace("Arimo-Regular", {"Arimo"}, "Regular", 80);
    const FontFace liberation = makeFace("LiberationSans", {"Liberation Sans"}, "Regular", 80);
    const FontFace oddLiberation = makeFace("LiberationSans-Narrow", {"Liberation Sans"}, "Narrow", 80);
    struct Case
    {
        const char *name;
        std::vector<FontFace> installed;
        std::optional<QString> expected;
    };
    // Preference follows the alias, not the installation order. Liberation Sans wins over Arimo
    // though Arimo is listed first, and Arimo's Regular wins though its Bold is listed first. With
    // no Regular, the first member is taken; with none of the families, there is no answer.
    const std::vector<Case> cases = {
        {"both installed", {arimo, arimoBold, liberation}, QStringLiteral("LiberationSans")},
        {"only Arimo", {arimoBold, arimo}, QStringLiteral("Arimo-Regular")},
        {"no Regular style: first member", {oddLiberation}, QStringLiteral("LiberationSans-Narrow")},
        {"none of the families", {makeFace("DejaVuSans", {"DejaVu Sans"}, "Book", 80)}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FontFace> face = FontRegistry(c.installed).resolve(QStringLiteral("ArialMT"));
        ASSERT_EQ(face.has_value(), c.expected.has_value());
        if (face) {
            EXPECT_EQ(face->postScriptName, *c.expected);
        }
    }
}

TEST(FontRegistry, FamilyMembersComeRegularFirstThenByWeightAndSlant)
{
    EXPECT_EQ(postScriptNames(FontRegistry::shared().familyMembers(QStringLiteral("Liberation Sans"))),
        "LiberationSans LiberationSans-Italic LiberationSans-Bold LiberationSans-BoldItalic");
    EXPECT_TRUE(FontRegistry::shared().familyMembers(QStringLiteral("No Such Family")).empty());

    // Faces listed under a second family name belong to both; a name installed twice is one face.
    const FontRegistry fonts({
        makeFace("Demo-Black", {"Demo"}, "Black", 210),
        condensed(makeFace("DemoCondensed", {"Demo", "Demo Condensed"}, "Condensed", 80)),
        makeFace("Demo-Light", {"Demo"}, "Light", 50),
        makeFace("Demo-Regular", {"Demo"}, "Regular", 80, 0, "/usr/share/fonts/demo.ttf"),
        makeFace("Demo-Regular", {"Demo"}, "Regular", 80, 0, "/home/u/.fonts/demo.ttf"),
        makeFace("Demo-Italic", {"Demo"}, "Italic", 80, 100),
    });
    // Worked order: Regular first, then Light (weight 50), then Condensed (80, slant 0) before
    // Italic (80, slant 100), then Black (210).
    EXPECT_EQ(postScriptNames(fonts.familyMembers(QStringLiteral("Demo"))),
        "Demo-Regular Demo-Light DemoCondensed Demo-Italic Demo-Black");
    // DemoCondensed lists both family names, so it is the only member of the second family.
    EXPECT_EQ(postScriptNames(fonts.familyMembers(QStringLiteral("Demo Condensed"))), "DemoCondensed");
    // The duplicate name gives a single face, which appears once in the family above. The face
    // kept is the one listed second, from the home folder.
    EXPECT_EQ(fonts.face(QStringLiteral("Demo-Regular"))->file, QStringLiteral("/home/u/.fonts/demo.ttf"));
}

TEST(FontRegistry, LoadsOnceAndAnswersFromManyThreads)
{
    // Each thread writes only its own slot, and the slots are read after every join, so the
    // vectors need no lock.
    std::vector<const FontRegistry *> seen(8, nullptr);
    std::vector<QString> families(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&seen, &families, i] {
            const FontRegistry &fonts = FontRegistry::shared();
            seen[size_t(i)] = &fonts;
            for (int k = 0; k < 200; ++k) {
                if (auto face = fonts.resolve(QStringLiteral("ArialMT")))
                    families[size_t(i)] = FontRegistry::font(*face).family();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        // Every thread got the same registry object, and its resolved family matches the one
        // resolved here.
        EXPECT_EQ(seen[size_t(i)], &FontRegistry::shared());
        EXPECT_EQ(families[size_t(i)], FontRegistry::shared().resolve(QStringLiteral("ArialMT"))->family());
    }
}

TEST(FontRegistry, TraitConversionStaysInTheFamilyAndKeepsTheOtherTraits)
{
    // Demo has two bold weights and a light one, so bold must pick Bold (200) over Semibold (180)
    // and unbold Regular (80) over Light (50). Plain and Other each have a single member.
    const FontRegistry fonts({
        makeFace("Demo-Regular", {"Demo"}, "Regular", 80),
        makeFace("Demo-Semibold", {"Demo"}, "Semibold", 180),
        makeFace("Demo-Bold", {"Demo"}, "Bold", 200),
        makeFace("Demo-Italic", {"Demo"}, "Italic", 80, 100),
        makeFace("Demo-BoldItalic", {"Demo"}, "Bold Italic", 200, 100),
        makeFace("Demo-Light", {"Demo"}, "Light", 50),
        condensed(makeFace("DemoCondensed", {"Demo", "Demo Condensed"}, "Condensed", 80)),
        condensed(makeFace("DemoCondensed-Bold", {"Demo", "Demo Condensed"}, "Condensed Bold", 200)),
        makeFace("Plain-Regular", {"Plain"}, "Regular", 80),
        makeFace("Other-Bold", {"Other"}, "Bold", 200),
    });
    struct Case
    {
        const char *from;
        platform::FontTrait trait;
        const char *expected;
    };
    using platform::FontTrait;
    const Case cases[] = {
        {"Demo-Regular", FontTrait::bold, "Demo-Bold"}, // bold before semibold
        {"Demo-Bold", FontTrait::unbold, "Demo-Regular"}, // regular before light
        {"Demo-Semibold", FontTrait::unbold, "Demo-Regular"},
        {"Demo-Italic", FontTrait::bold, "Demo-BoldItalic"},
        {"Demo-BoldItalic", FontTrait::unitalic, "Demo-Bold"},
        {"Demo-Regular", FontTrait::italic, "Demo-Italic"},
        {"Demo-Light", FontTrait::italic, "Demo-Italic"},
        {"DemoCondensed", FontTrait::bold, "DemoCondensed-Bold"}, // keeps the width
        {"DemoCondensed", FontTrait::italic, "Demo-Italic"}, // the nearest width there is
        {"Plain-Regular", FontTrait::bold, "Plain-Regular"}, // no bold member: unchanged
        {"Plain-Regular", FontTrait::unbold, "Plain-Regular"}, // has the trait already
        {"Demo-Bold", FontTrait::bold, "Demo-Bold"},
        {"Other-Bold", FontTrait::unbold, "Other-Bold"},
    };
    for (const Case &c : cases) {
        const std::optional<FontFace> from = fonts.face(QString::fromLatin1(c.from));
        ASSERT_TRUE(from) << c.from;
        // convert returns a face in every case; when the family has no fitting member, it is the
        // face passed in.
        EXPECT_EQ(fonts.convert(*from, c.trait).postScriptName, QString::fromLatin1(c.expected))
            << c.from << " trait " << int(c.trait);
    }
}
