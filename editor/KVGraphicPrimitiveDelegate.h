#pragma once

#include "platform/PixelFormat.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class KVGraphicPrimitive;

/// What a graphic asks of the canvas that shows it. Main thread only.
class KVGraphicPrimitiveDelegate
{
public:
    virtual ~KVGraphicPrimitiveDelegate() = default;

    /// Where the photo is shown, in canvas points.
    virtual QRectF backgroundRect() const = 0;
    /// Photo pixels per canvas point; always positive and finite.
    virtual double backgroundScaleFactor() const = 0;
    /// The photo's size in pixels (upright and resized, as the batch composites it).
    virtual QSizeF backgroundImageSize() const = 0;
    /// The photo's pixel format as decoded (the default one, taken as sRGB, without a photo): its
    /// colour model and profile tell the colour space the batch draws an image mark's colours in.
    virtual platform::PixelFormat backgroundPixelFormat() const = 0;
    /// The photo's date as a date stamp prints it, in the date-formatter style `dateStyle`.
    virtual QString backgroundImageCreationDateStringWithDateStyle(qint64 dateStyle) = 0;
    /// Shows the floating label with `text` over `rect` (canvas points) for a moment.
    virtual void showToolTip(const QString &text, const QRectF &rect) = 0;
    /// Asks for `graphic` to be drawn again soon, where it was and where it is now: it changed,
    /// or work it deferred is ready.
    virtual void graphicNeedsDisplay(const KVGraphicPrimitive &) { }
};
