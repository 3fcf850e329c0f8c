/*
 * Indexes the installed font faces that fontconfig lists and answers lookups by PostScript name
 * and by family. shared() reads the list once through installedFaces. The constructor sorts and
 * deduplicates the faces, then builds two hash indexes into m_faces: one by PostScript name, and
 * one by every family name, with each family's members in a fixed preference order. resolve falls
 * back from an exact name to the alias table, convert picks a sibling face of the same family, and
 * font maps a face to a QFont. After construction, members only read these tables.
 */
#include "platform/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <QtDebug>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace platform {

namespace {

// Standard fonts of the platform presets come from, and the installed families that share
// their metrics, in order of preference.
struct Alias
{
    const char *postScriptName;
    const char *styleName;
    // Family names tried in order by resolve; the first one with any installed member wins.
    std::array<const char *, 3> families;
};

// ArialMT is the only entry. resolve consults this table only for names that are not installed.
constexpr std::array aliases = {
    Alias {"ArialMT", "Regular", {"Arial", "Liberation Sans", "Arimo"}},
};

constexpr int regularWeight = FC_WEIGHT_REGULAR;
constexpr int normalWidth = FC_WIDTH_NORMAL;

// A value stored as a double rather than an integer is truncated toward zero. A missing value
// gives the fallback.
int integerProperty(FcPattern *pattern, const char *object, int fallback)
{
    int value = 0;
    if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    double real = 0;
    if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
        return int(real);
    return fallback;
}

// index selects among several values of one property, such as a face's several family names. A
// missing index gives an empty string, which is how installedFaces knows the family list has
// ended.
QString stringProperty(FcPattern *pattern, const char *object, int index = 0)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

// Lists every installed face using an empty pattern. Faces that lack a PostScript name or any
// family name are skipped, since lookups need both. The pattern, object set and font set are each
// destroyed if they were created, including when another of them failed.
std::vector<FontFace> installedFaces()
{
    std::vector<FontFace> faces;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT,
        FC_WIDTH, FC_FILE, FC_INDEX, static_cast<char *>(nullptr));
    FcFontSet *set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern *font = set->fonts[i];
            FontFace face;
            face.postScriptName = stringProperty(font, FC_POSTSCRIPT_NAME);
            for (int k = 0;; ++k) {
                const QString family = stringProperty(font, FC_FAMILY, k);
                if (family.isEmpty())
                    break;
                face.familyNames.append(family);
            }
            if (face.postScriptName.isEmpty() || face.familyNames.isEmpty())
                continue;
            face.styleName = stringProperty(font, FC_STYLE);
            face.weight = integerProperty(font, FC_WEIGHT, regularWeight);
            face.slant = integerProperty(font, FC_SLANT, FC_SLANT_ROMAN);
            face.width = integerProperty(font, FC_WIDTH, normalWidth);
            face.file = stringProperty(font, FC_FILE);
            face.index = integerProperty(font, FC_INDEX, 0);
            faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    } else {
        qWarning("Fonts: fontconfig gives no list of installed fonts");
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return faces;
}

bool isRegular(const FontFace &face)
{
    return face.weight == regularWeight && face.slant == FC_SLANT_ROMAN && face.width == normalWidth;
}

// The nearest entry wins. Because the comparison is strict, a tie goes to the earlier, lighter
// entry: 190 is 10 from both demibold (180) and bold (200), so DemiBold is chosen.
QFont::Weight qtWeight(int fontconfigWeight)
{
    // fontconfig's named weights and the Qt weights they stand for.
    constexpr std::array<std::pair<int, QFont::Weight>, 9> table = {{
        {FC_WEIGHT_THIN, QFont::Thin},
        {FC_WEIGHT_EXTRALIGHT, QFont::ExtraLight},
        {FC_WEIGHT_LIGHT, QFont::Light},
        {FC_WEIGHT_REGULAR, QFont::Normal},
        {FC_WEIGHT_MEDIUM, QFont::Medium},
        {FC_WEIGHT_DEMIBOLD, QFont::DemiBold},
        {FC_WEIGHT_BOLD, QFont::Bold},
        {FC_WEIGHT_EXTRABOLD, QFont::ExtraBold},
        {FC_WEIGHT_BLACK, QFont::Black},
    }};
    QFont::Weight nearest = QFont::Normal;
    int distance = std::numeric_limits<int>::max();
    for (const auto &[fc, qt] : table) {
        if (std::abs(fc - fontconfigWeight) < distance) {
            distance = std::abs(fc - fontconfigWeight);
            nearest = qt;
        }
    }
    return nearest;
}

} // namespace

// A function-local static, so fontconfig is read once, on the first call, and C++ makes that
// initialisation thread-safe.
const FontRegistry &FontRegistry::shared()
{
    static const FontRegistry registry(installedFaces());
    return registry;
}

FontRegistry::FontRegistry(std::vector<FontFace> faces)
    : m_faces(std::move(faces))
{
    // A name installed twice (a user copy and a system copy) resolves to one face, the same on
    // every run.
    std::sort(m_faces.begin(), m_faces.end(), [](const FontFace &a, const FontFace &b) {
        // Sorting by name, then by file and index, puts duplicates side by side. unique then keeps
        // the copy with the smallest file path and index.
        return std::tie(a.postScriptName, a.file, a.index) < std::tie(b.postScriptName, b.file, b.index);
    });
    m_faces.erase(
        std::unique(m_faces.begin(), m_faces.end(),
            [](const FontFace &a, const FontFace &b) { return a.postScriptName == b.postScriptName; }),
        m_faces.end());
    // The stored indexes are positions in the final m_faces, so they are built only after
    // duplicates are erased. A face that lists the same family twice is added to that family once.
    for (size_t i = 0; i < m_faces.size(); ++i) {
        m_byPostScriptName.insert(m_faces[i].postScriptName, i);
        for (const QString &family : m_faces[i].familyNames) {
            std::vector<size_t> &members = m_byFamily[family];
            if (std::find(members.begin(), members.end(), i) == members.end())
                members.push_back(i);
        }
    }
    // Within each family the regular face comes first, because !isRegular is false for it. Members
    // then follow by weight, slant, width and style name, and the unique PostScript name makes the
    // order total.
    for (auto it = m_byFamily.begin(); it != m_byFamily.end(); ++it) {
        std::sort(it->begin(), it->end(), [this](size_t a, size_t b) {
            const FontFace &x = m_faces[a];
            const FontFace &y = m_faces[b];
            return std::make_tuple(!isRegular(x), x.weight, x.slant, x.width, x.styleName, x.postScriptName)
                < std::make_tuple(!isRegular(y), y.weight, y.slant, y.width, y.styleName, y.postScriptName);
        });
    }
}

bool FontRegistry::isInstalled(const QString &postScriptName) const
{
    return m_byPostScriptName.contains(postScriptName);
}

std::optional<FontFace> FontRegistry::face(const QString &postScriptName) const
{
    const auto it = m_byPostScriptName.constFind(postScriptName);
    if (it == m_byPostScriptName.cend())
        return std::nullopt;
    return m_faces[*it];
}

std::vector<FontFace> FontRegistry::familyMembers(const QString &family) const
{
    std::vector<FontFace> members;
    const auto it = m_byFamily.constFind(family);
    if (it == m_byFamily.cend())
        return members;
    for (size_t index : *it)
        members.push_back(m_faces[index]);
    return members;
}

std::optional<FontFace> FontRegistry::resolve(const QString &postScriptName) const
{
    if (std::optional<FontFace> installed = face(postScriptName))
        return installed;
    for (const Alias &alias : aliases) {
        if (postScriptName != QLatin1StringView(alias.postScriptName))
            continue;
        for (const char *family : alias.families) {
            const std::vector<FontFace> members = familyMembers(QString::fromLatin1(family));
            if (members.empty())
                continue;
            // In the first family that has members, the alias's style name is preferred. Failing
            // that, the family's first member in familyMembers order is used, which is its regular
            // face when it has one.
            for (const FontFace &member : members) {
                if (member.styleName == QLatin1StringView(alias.styleName))
                    return member;
            }
            return members.front();
        }
    }
    return std::nullopt;
}

// Only first family names are listed. A case-insensitive order with an exact tie-break puts
// identical names next to each other, so unique removes every duplicate while "Arial" and "arial"
// both stay, in a fixed order.
QStringList FontRegistry::families() const
{
    QStringList names;
    for (const FontFace &face : m_faces) {
        if (!face.family().isEmpty())
            names.append(face.family());
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool FontRegistry::isBold(const FontFace &face)
{
    return face.weight >= FC_WEIGHT_DEMIBOLD;
}

// A weight change keeps the slant and aims at weight 200 for bold or 80 otherwise. A slant change
// keeps the weight and aims at slant 100 for italic or 0 otherwise. Candidates need the requested
// trait and the face's other trait. Among them, width difference counts before weight and slant
// difference, and names break ties, so bolding a condensed regular prefers a condensed bold over a
// normal-width bold.
FontFace FontRegistry::convert(const FontFace &face, FontTrait trait) const
{
    const bool wantsBold = trait == FontTrait::bold;
    const bool wantsItalic = trait == FontTrait::italic;
    const bool convertsWeight = trait == FontTrait::bold || trait == FontTrait::unbold;
    if (convertsWeight ? isBold(face) == wantsBold : face.isItalic() == wantsItalic)
        return face;
    const int targetWeight = !convertsWeight ? face.weight : wantsBold ? FC_WEIGHT_BOLD : regularWeight;
    const int targetSlant = convertsWeight ? face.slant : wantsItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
    auto distance = [&](const FontFace &member) {
        return std::make_tuple(std::abs(member.width - face.width), std::abs(member.weight - targetWeight),
            std::abs(member.slant - targetSlant), member.styleName, member.postScriptName);
    };
    std::optional<FontFace> best;
    for (const FontFace &member : familyMembers(face.family())) {
        const bool hasTrait = convertsWeight ? isBold(member) == wantsBold : member.isItalic() == wantsItalic;
        const bool keepsOtherTrait =
            convertsWeight ? member.isItalic() == face.isItalic() : isBold(member) == isBold(face);
        if (hasTrait && keepsOtherTrait && (!best || distance(member) < distance(*best)))
            best = member;
    }
    return best.value_or(face);
}

// No size is set. The style name, weight and italic flag together let Qt pick this exact face
// within the family.
QFont FontRegistry::font(const FontFace &face)
{
    QFont font(face.family());
    font.setStyleName(face.styleName);
    font.setWeight(qtWeight(face.weight));
    font.setItalic(face.isItalic());
    return font;
}

} // namespace platform
