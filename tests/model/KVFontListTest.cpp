/*
 * Checks that KVFontList::build gives one item per registry face, each titled by its family plus
 * its style. Per the expected list, families are sorted alphabetically without regard to case, and
 * faces within a family run by weight and then slant. A fixed in-memory registry pins the exact
 * titles and their order, and the installed registry checks that every face appears exactly once.
 */
#include "model/KVFontList.h"

#include <gtest/gtest.h>

using platform::FontFace;
using platform::FontRegistry;

namespace {

// Faces default to weight 80 and slant 0, which the plain faces below share; bold faces pass 200
// and the oblique face passes slant 110.
FontFace face(
    const char *postScriptName, QStringList families, const char *style, int weight = 80, int slant = 0)
{
    FontFace f;
    f.postScriptName = QString::fromLatin1(postScriptName);
    f.familyNames = std::move(families);
    f.styleName = QString::fromLatin1(style);
    f.weight = weight;
    f.slant = slant;
    return f;
}

// Flattens items to title=postScriptName strings so that a single comparison checks both the
// titles and the order.
QStringList titlesAndNames(const std::vector<KVFontListItem> &items)
{
    QStringList out;
    for (const KVFontListItem &item : items)
        out << item.title + u'=' + item.postScriptName;
    return out;
}

} // namespace

TEST(KVFontList, FamiliesInOrderEachFaceOnceTitledByItsStyle)
{
    const FontRegistry registry({
        face("Times-Bold", {"Times"}, "Bold", 200),
        face("Times-Roman", {"Times"}, "Roman"),
        face("Helvetica-Oblique", {"Helvetica"}, "Oblique", 80, 110),
        face("Helvetica-Bold", {"Helvetica"}, "Bold", 200),
        face("Helvetica", {"Helvetica"}, "Regular"),
        // Listed under a second family name too: it appears once, under its first family.
        face("DemoCondensed", {"demo", "Demo Condensed"}, "Condensed"),
        // Two families that form the same title both stay.
        face("Demo-Bold", {"demo"}, "Bold", 200),
        face("DemoBold-Regular", {"demo Bold"}, "Regular"),
        // Only the exact style "Regular" is left out of the title.
        face("Apex-regular", {"Apex"}, "regular"),
    });
    EXPECT_EQ(titlesAndNames(KVFontList::build(registry)),
        QStringList({
            "Apex regular=Apex-regular",
            "demo Condensed=DemoCondensed",
            "demo Bold=Demo-Bold",
            "demo Bold=DemoBold-Regular",
            "Helvetica=Helvetica",
            "Helvetica Oblique=Helvetica-Oblique",
            "Helvetica Bold=Helvetica-Bold",
            "Times Roman=Times-Roman",
            "Times Bold=Times-Bold",
        }));
    // An empty registry yields an empty list.
    EXPECT_TRUE(KVFontList::build(FontRegistry({})).empty());
}

// Runs against the fonts installed on the machine, so the test needs LiberationSans to be present
// there.
TEST(KVFontList, InstalledFacesAreEachListedOnce)
{
    const FontRegistry &installed = FontRegistry::shared();
    const std::vector<KVFontListItem> items = KVFontList::build(installed);
    QStringList names;
    for (const KVFontListItem &item : items)
        names << item.postScriptName;
    // One item per registry face. removeDuplicates returns the number it removed, so 0 shows that
    // no PostScript name appears twice.
    EXPECT_EQ(names.size(), qsizetype(installed.faces().size()));
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_TRUE(names.contains(QStringLiteral("LiberationSans")));
}
