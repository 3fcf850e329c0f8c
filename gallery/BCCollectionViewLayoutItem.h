#pragma once

#include <QRectF>
#include <QString>

/// Where one item of the grid sits: its row and column, its cell rectangle in grid coordinates
/// (y grows downwards) and the part of the cell that counts for clicks.
struct BCCollectionViewLayoutItem
{
    qint64 rowIndex = 0;
    qint64 columnIndex = 0;
    qint64 itemIndex = 0;
    QRectF itemRect;
    QRectF itemContentRect;

    static BCCollectionViewLayoutItem layoutItem() { return {}; }
    QString description() const
    {
        return QStringLiteral("i:%1 r:%2 c:%3").arg(itemIndex).arg(rowIndex).arg(columnIndex);
    }
};
