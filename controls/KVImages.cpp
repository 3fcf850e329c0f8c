/*
 * Looks up images by name in the application's resources. An image set for testing under a name
 * wins over everything else. Otherwise the result is cached by name, palette darkness and screen
 * density, and loaded first from the dark/ or light/ folder, then from the root folder, preferring
 * the @2x file on high-density screens. Lookups that fail are cached too, as null pixmaps.
 */
#include "controls/KVImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace KVImages {

namespace {

QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> images;
    return images;
}

QHash<QString, QPixmap> &testImages()
{
    static QHash<QString, QPixmap> images;
    return images;
}

QPixmap load(const QString &name, const QString &folder, bool preferDouble)
{
    // An empty folder gives the resource root ":/images/".
    const QString base = QStringLiteral(":/images/%1%2").arg(folder, name);
    if (preferDouble) {
        QPixmap pixmap(base + QStringLiteral("@2x.png"));
        if (!pixmap.isNull()) {
            pixmap.setDevicePixelRatio(2);
            return pixmap;
        }
    }
    QPixmap pixmap(base + QStringLiteral(".png"));
    // On a normal-density screen with no plain file, the @2x drawing is used. When preferDouble is
    // set, that file was already tried above, so it is not read again.
    if (pixmap.isNull() && !preferDouble) {
        // Only a double-size drawing: shown at its size in points.
        pixmap = QPixmap(base + QStringLiteral("@2x.png"));
        if (!pixmap.isNull())
            pixmap.setDevicePixelRatio(2);
    }
    return pixmap;
}

} // namespace

bool paletteIsDark()
{
    // A window lightness below 128 of 255 counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QPixmap named(const QString &name)
{
    if (name.isEmpty())
        return {};
    const auto test = testImages().constFind(name);
    if (test != testImages().constEnd())
        return *test;
    const bool dark = paletteIsDark();
    // Without an application instance, single density is assumed.
    const bool preferDouble = qApp && qApp->devicePixelRatio() > 1.0;
    // Because the key includes darkness and density, a switch to a dark palette loads the dark set
    // instead of reusing the light one.
    const QString key = QStringLiteral("%1|%2|%3").arg(name).arg(dark).arg(preferDouble);
    const auto cached = cache().constFind(key);
    if (cached != cache().constEnd())
        return *cached;
    QPixmap pixmap = load(name, dark ? QStringLiteral("dark/") : QStringLiteral("light/"), preferDouble);
    if (pixmap.isNull())
        pixmap = load(name, QString(), preferDouble);
    // Null results are stored too, so a missing name is not searched again under the same key.
    cache().insert(key, pixmap);
    return pixmap;
}

bool exists(const QString &name)
{
    return !named(name).isNull();
}

void setImageForTesting(const QString &name, const QPixmap &pixmap)
{
    // An image set here answers for its name ahead of the cache, until the test images are
    // cleared.
    testImages().insert(name, pixmap);
}

void clearImagesForTesting()
{
    testImages().clear();
}

} // namespace KVImages
