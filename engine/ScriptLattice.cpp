/*
 * Computes where a script watermark's repeated text goes. `make` rounds the glyph box up to whole
 * pixels, derives the gap and the cell width, counts rows and columns against the photo and picks
 * tile or direct drawing from those counts. The resulting value then answers the drawing
 * questions. `tileSize` serves the tile path. For the copy-by-copy path, `coverArea` is followed
 * by `copyOrigins`, and `firstLineTop` moves direct lines by the counted rows so the copies keep
 * the tile's stagger. Each method reads only the lattice's fields and its own arguments.
 */
#include "engine/ScriptLattice.h"

#include "model/WatermarkGeometry.h"

#include <QTransform>

#include <cmath>

namespace {

// Texts longer than this many UTF-16 units get a gap of half their width.
constexpr qsizetype shortTextLength = 10;
// Direct drawing is given up for the tile beyond these counts.
constexpr int maximumDirectRows = 49;
constexpr int maximumDirectColumns = 9;

// The smallest k ≥ 1 with start + k × step ≥ end (a positive step).
int stepsToReach(double start, double end, double step)
{
    // Clamped to 1 so that an end at or before the start still gives one step. Example: start 0,
    // end 100, step 30 gives ceil(3.33) = 4.
    return std::max(1, int(std::ceil((end - start) / step)));
}

} // namespace

double ScriptLattice::gapFor(double textWidth, qsizetype textLength)
{
    // Example: a 12-unit text 200 pixels wide gets a gap of 100 and so a cell of 300; a 10-unit
    // text of the same width gets a gap of 200 and a cell of 400.
    return textLength > shortTextLength ? textWidth * 0.5 : textWidth;
}

ScriptLattice::Counts ScriptLattice::count(double textHeight, double cell, const QSize &photoSize)
{
    // A photo with no height keeps the default one row and one column.
    if (photoSize.height() <= 0)
        return {1, 1};
    // The number of line steps of 2H that reach the photo's height.
    const int lineSteps = stepsToReach(0, photoSize.height(), 2 * textHeight);
    Counts counts;
    // One row more than the steps. Example: height 1000 and H 40 give steps of 80, ceil(12.5) = 13
    // steps and 14 rows.
    counts.rows = lineSteps + 1;
    if (photoSize.width() > cell) {
        // An odd number of line steps gives a column step of one cell, an even number two cells;
        // columns stay 1 unless the photo is wider than a cell. Example: width 2000, cell 300 and
        // 13 steps give 1 + ceil(1700 / 300) = 7 columns; with an even count the step of 600 gives
        // 1 + 3 = 4.
        const double step = lineSteps % 2 == 1 ? cell : 2 * cell;
        counts.columns = 1 + stepsToReach(cell, photoSize.width(), step);
    }
    return counts;
}

ScriptLattice::Method ScriptLattice::chooseMethod(
    double textWidth, double textHeight, double cell, const QSize &photoSize)
{
    const double width = photoSize.width();
    const double height = photoSize.height();
    // Any one of these conditions makes the text large; a text that is not large always goes to
    // the tile.
    const bool large =
        4 * textHeight > height || textWidth > width / 2 || textHeight > height / 2 || 2 * cell > width;
    if (!large)
        return Method::tile;
    const Counts counts = count(textHeight, cell, photoSize);
    // Even a large text goes back to the tile once the counts pass 49 rows or 9 columns.
    return counts.rows > maximumDirectRows || counts.columns > maximumDirectColumns ? Method::tile
                                                                                    : Method::direct;
}

std::optional<ScriptLattice> ScriptLattice::make(
    const QSizeF &textSize, qsizetype textLength, const QSize &photoSize)
{
    // Rejects NaN, infinite, zero and negative sides before the height or cell is ever used as a
    // step.
    if (!std::isfinite(textSize.width()) || !std::isfinite(textSize.height()) || textSize.width() <= 0
        || textSize.height() <= 0) {
        return std::nullopt;
    }
    ScriptLattice lattice;
    // Rounded up, so the lattice works in whole pixels and the integer tile size holds the whole
    // glyph box.
    lattice.textWidth = std::ceil(textSize.width());
    lattice.textHeight = std::ceil(textSize.height());
    lattice.gap = gapFor(lattice.textWidth, textLength);
    lattice.cell = lattice.textWidth + lattice.gap;
    // `chooseMethod` recounts from these same rounded values, so the stored counts are the ones
    // its choice rests on.
    lattice.counts = count(lattice.textHeight, lattice.cell, photoSize);
    lattice.method = chooseMethod(lattice.textWidth, lattice.textHeight, lattice.cell, photoSize);
    return lattice;
}

QSize ScriptLattice::tileSize() const
{
    // Truncated to int, which loses nothing for lattices from `make`, since their cell and H are
    // whole pixels. Example: cell 300 and H 40 give 600 × 160.
    return {int(2 * cell), int(4 * textHeight)};
}

double ScriptLattice::firstLineTop() const
{
    // Direct drawing starts its lines one text height above a whole number of line pairs: the
    // copies keep the tile's left-right stagger, as the column offsets are whole line pairs too.
    if (method == Method::direct)
        return -2.0 * counts.rows * textHeight - textHeight;
    // Example for the direct case: 14 rows and H 40 put the first line at -2 × 14 × 40 - 40 =
    // -1160.
    return 0;
}

QRectF ScriptLattice::coverArea(const QSize &photoSize, double degrees) const
{
    const QPointF centre(photoSize.width() / 2.0, photoSize.height() / 2.0);
    QTransform unturn;
    unturn.translate(centre.x(), centre.y());
    unturn.rotate(-watermarkGeometry::normalizedAngle(degrees));
    unturn.translate(-centre.x(), -centre.y());
    // The photo rectangle is turned back by the negated angle about its centre; `mapRect` returns
    // the bounding box of the turned corners, so the area grows with the angle and still holds
    // every corner.
    const QRectF area = unturn.mapRect(QRectF(QPointF(0, 0), QSizeF(photoSize)));
    // Padded by H on every side so that glyphs overhanging the edges are still produced.
    return area.adjusted(-textHeight, -textHeight, textHeight, textHeight);
}

std::vector<QPointF> ScriptLattice::copyOrigins(const QRectF &area) const
{
    std::vector<QPointF> origins;
    const double lineStep = 2 * textHeight;
    const double copyStep = 2 * cell;
    // The negated comparisons also return no origins when a step is NaN.
    if (!(lineStep > 0) || !(copyStep > 0) || !area.isValid())
        return origins;
    const double top = firstLineTop();
    // Lines are indexed from `firstLineTop`; subtracting H reaches back to a line whose top lies
    // above the area but whose text may reach into it. Example: top 0, H 40, area top -100 give
    // floor(-140 / 80) = -2 as the first line tried.
    const qint64 firstLine = qint64(std::floor((area.top() - top - textHeight) / lineStep));
    const qint64 lastLine = qint64(std::ceil((area.bottom() - top) / lineStep));
    for (qint64 line = firstLine; line <= lastLine; ++line) {
        const double y = top + double(line) * lineStep;
        // The index range can hold a line whose band lies wholly outside the area; such a line is
        // skipped here.
        if (y + textHeight < area.top() || y > area.bottom())
            continue;
        const double shift = line % 2 == 0 ? cell : 0.0;
        // The same bounds as for lines, reaching back by W for a copy that starts left of the
        // area.
        const qint64 firstCopy = qint64(std::floor((area.left() - shift - textWidth) / copyStep));
        const qint64 lastCopy = qint64(std::ceil((area.right() - shift) / copyStep));
        for (qint64 copy = firstCopy; copy <= lastCopy; ++copy) {
            const double x = shift + double(copy) * copyStep;
            // Keeps only copies whose box touches the area; touching edges count.
            if (x + textWidth >= area.left() && x <= area.right())
                origins.emplace_back(x, y);
        }
    }
    return origins;
}
