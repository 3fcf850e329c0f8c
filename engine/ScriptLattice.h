#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

/// The staggered lattice in which a script watermark repeats its text over a photo, in photo
/// pixels, shared by the batch and the preview.
///
/// Lines of text stand 2 × H apart (one empty line between them), copies on a line 2 × cell apart,
/// and each line is shifted by one cell against its neighbours; the whole lattice is turned by the
/// watermark's angle (clockwise) about the photo's centre and covers the photo at every angle.
/// H and W are the text's glyph box rounded up to whole pixels; the gap between copies is half
/// the text's width for texts of more than 10 UTF-16 units and the full width otherwise.
///
/// Small texts are drawn from a tile (2 × cell by 4 × H pixels holding two copies of the text)
/// repeated over the photo; large ones copy by copy ("direct"), unless the photo is so much larger
/// than the text that more than 49 rows or 9 columns would be counted.
struct ScriptLattice
{
    enum class Method {
        tile,
        direct,
    };

    /// Rows and columns as the method choice counts them.
    struct Counts
    {
        int rows = 1;
        int columns = 1;
        friend bool operator==(const Counts &, const Counts &) = default;
    };

    double textWidth = 0; ///< W
    double textHeight = 0; ///< H
    double gap = 0;
    double cell = 0; ///< W + gap
    Method method = Method::tile;
    Counts counts;

    /// The lattice of a text whose glyph box is `textSize` and whose length is `textLength` UTF-16
    /// units, on a photo of `photoSize` pixels. None when the box is empty or not finite.
    static std::optional<ScriptLattice> make(
        const QSizeF &textSize, qsizetype textLength, const QSize &photoSize);

    /// The gap for a text `textWidth` wide of `textLength` UTF-16 units.
    static double gapFor(double textWidth, qsizetype textLength);
    /// The rows and columns counted for a text of height `textHeight` and a cell of `cell` pixels on
    /// a photo of `photoSize`.
    static Counts count(double textHeight, double cell, const QSize &photoSize);
    /// The drawing method for the lattice's text on a photo of `photoSize`.
    static Method chooseMethod(double textWidth, double textHeight, double cell, const QSize &photoSize);

    /// The tile: two cells wide, four text heights high.
    QSize tileSize() const;
    /// The top of the lattice's first line (line 0, shifted by one cell), in unturned coordinates:
    /// 0 for the tile, which the direct drawing shifts by its counts.
    double firstLineTop() const;
    /// The area, in the lattice's unturned coordinates, that covers a photo of `photoSize` turned by
    /// `degrees` about its centre (with a margin of one text height for glyphs that overhang).
    QRectF coverArea(const QSize &photoSize, double degrees) const;
    /// The top-left corners of the copies of the text that cover `area` (unturned coordinates), line
    /// by line.
    std::vector<QPointF> copyOrigins(const QRectF &area) const;
};
