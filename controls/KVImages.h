#pragma once

#include <QPixmap>
#include <QString>

/// The application's named images, drawn by our artwork generator and compiled in as resources.
///
/// A name resolves to ":/images/<palette>/<name>.png", where <palette> is "dark" or "light" after the
/// application palette's window colour, else to ":/images/<name>.png"; on screens with more than one
/// device pixel per point the "@2x" file is preferred and carries its pixel ratio. A name without a
/// file answers a null pixmap: every caller has a drawing of its own for that case. Main thread.
namespace KVImages {

/// The image named `name`, or a null pixmap.
QPixmap named(const QString &name);
bool exists(const QString &name);

/// Whether the application palette is a dark one (which picks the "dark" artwork).
bool paletteIsDark();

/// Tests: `pixmap` answers for `name` until cleared (a null pixmap hides a real image).
void setImageForTesting(const QString &name, const QPixmap &pixmap);
void clearImagesForTesting();

} // namespace KVImages
