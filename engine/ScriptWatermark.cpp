#include "engine/ScriptWatermark.h"

#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"
#include "platform/MaskCanvas.h"

#include <QBrush>
#include <QPainter>

namespace {

// The tile holds two copies of the text, the second one line pair lower and one cell to the left.
// `drawn` counts the glyphs drawn.
QImage scriptTile(
    const platform::TextLayout &text, const ScriptLattice &lattice, const QColor &color, qsizetype &drawn)
{
    QImage tile(lattice.tileSize(), QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return tile;
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    drawn += text.draw(painter, QPointF(lattice.cell, 0), color);
    drawn += text.draw(painter, QPointF(0, 2 * lattice.textHeight), color);
    return tile;
}

// Whether a tile would take more pixels than the photo itself: then the text is so large that
// drawing copy by copy is cheaper, and only a few copies are needed.
bool tileOutgrowsPhoto(const ScriptLattice &lattice, const QSize &photoSize)
{
    const QSize tile = lattice.tileSize();
    return double(tile.width()) * tile.height() > double(photoSize.width()) * photoSize.height();
}

} // namespace

qsizetype paintScriptPattern(QPainter &painter, const platform::TextLayout &text,
    const ScriptLattice &lattice, const QSize &photoSize, double degrees, const QColor &color)
{
    if (photoSize.isEmpty() || !text.hasArea())
        return 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(photoSize)), Qt::IntersectClip);
    const QPointF centre(photoSize.width() / 2.0, photoSize.height() / 2.0);
    painter.translate(centre);
    painter.rotate(watermarkGeometry::normalizedAngle(degrees));
    painter.translate(-centre);

    const QRectF area = lattice.coverArea(photoSize, degrees);
    qsizetype drawn = 0;
    if (lattice.method == ScriptLattice::Method::tile && !tileOutgrowsPhoto(lattice, photoSize)) {
        const QImage tile = scriptTile(text, lattice, color, drawn);
        if (!tile.isNull()) {
            // The tiles repeat from the lattice's origin, the photo's top-left corner before turning.
            painter.setBrushOrigin(0, 0);
            painter.fillRect(area, QBrush(tile));
        }
    } else {
        for (const QPointF &origin : lattice.copyOrigins(area))
            drawn += text.draw(painter, origin, color);
    }
    painter.restore();
    return drawn;
}

platform::Image renderScriptWatermark(const KVWatermark &watermark, const platform::Image &photo)
{
    const QSize photoSize = photo.size();
    if (photoSize.isEmpty())
        return photo;
    const std::optional<platform::TextLayout> text = watermarkText::scriptLayout(watermark, photoSize);
    if (!text)
        return photo;
    const std::optional<ScriptLattice> lattice =
        ScriptLattice::make(text->size(), watermark.text().size(), photoSize);
    if (!lattice)
        return photo;
    platform::MaskCanvas mask(photoSize);
    if (mask.isNull())
        return photo;
    {
        QPainter painter(&mask.image());
        paintScriptPattern(painter, *text, *lattice, photoSize, watermark.rotationAngle(), Qt::black);
    }
    const std::optional<platform::Image> pattern =
        mask.takeOverlay(watermark.fontColor(), watermarkText::opacity(watermark));
    if (!pattern)
        return photo;
    return photo.composited(*pattern, 0, 0).value_or(photo);
}
