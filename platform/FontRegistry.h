#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

/// One installed font face as fontconfig lists it.
struct FontFace
{
    QString postScriptName;
    /// The face's family names; the first is the one Qt's font database knows it by.
    QStringList familyNames;
    /// The face's first style name ("Regular", "Bold Italic", "Condensed Bold" ...).
    QString styleName;
    int weight = 80; ///< fontconfig weight: 80 regular, 200 bold
    int slant = 0; ///< fontconfig slant: 0 roman, 100 italic, 110 oblique
    int width = 100; ///< fontconfig width: 100 normal
    QString file;
    int index = 0; ///< face index within the file

    QString family() const { return familyNames.value(0); }
    bool isItalic() const { return slant != 0; }
    friend bool operator==(const FontFace &, const FontFace &) = default;
};

/// A trait to convert a face to, within its family.
enum class FontTrait {
    bold,
    unbold,
    italic,
    unitalic,
};

/// The installed fonts, found by their PostScript names.
///
/// Watermarks name their font by PostScript name. Whether a name is installed is decided by an
/// exact lookup in fontconfig's list of faces, never by fontconfig's matching, which always
/// substitutes some face. Names of another platform's standard fonts resolve through a small
/// alias table to installed faces of the same metrics ("ArialMT" → Arial → Liberation Sans).
///
/// The shared registry reads fontconfig's list once, on first use, and never changes after
/// that, so every member may be called from any thread.
class FontRegistry
{
public:
    static const FontRegistry &shared();

    /// A registry over the given faces; shared() builds one from fontconfig's list.
    explicit FontRegistry(std::vector<FontFace> faces);

    /// True when a face with exactly this PostScript name is installed.
    bool isInstalled(const QString &postScriptName) const;
    /// The installed face with exactly this PostScript name.
    std::optional<FontFace> face(const QString &postScriptName) const;

    /// Every installed face whose family names include `family` (exact match), in a fixed order:
    /// the regular face first, then by weight, slant, width and style name.
    std::vector<FontFace> familyMembers(const QString &family) const;

    /// Every family that is the first family name of some face, sorted case-insensitively: the
    /// families a font menu lists.
    QStringList families() const;

    /// The member of the face's family that has `trait` and keeps the face's other traits (the
    /// italic one when converting weight, the bold one when converting slant), choosing the
    /// nearest width, weight and slant; the face itself when the family has no such member or the
    /// face has the trait already.
    FontFace convert(const FontFace &face, FontTrait trait) const;

    /// Semibold and heavier faces count as bold.
    static bool isBold(const FontFace &face);

    /// The face to draw a PostScript name with: the installed face of that name, else the face an
    /// alias names (the first installed family of its list, in the alias's style, else that
    /// family's first member); none when neither is installed.
    std::optional<FontFace> resolve(const QString &postScriptName) const;

    /// A QFont that selects exactly this face (family and style name; no size set).
    static QFont font(const FontFace &face);

    /// Every installed face, in PostScript-name order.
    const std::vector<FontFace> &faces() const { return m_faces; }

private:
    std::vector<FontFace> m_faces;
    QHash<QString, size_t> m_byPostScriptName;
    QHash<QString, std::vector<size_t>> m_byFamily;
};

} // namespace platform
