#include "controls/KVImages.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

QColor centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // The darkest opaque pixel: the glyph's colour.
    QColor darkest(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.lightness() < darkest.lightness())
                darkest = c;
        }
    return darkest;
}

// Images resolve by name in the palette's variant, and a missing name answers a null pixmap.
TEST(NamedImages, FollowTheApplicationPalette)
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    ASSERT_TRUE(KVImages::paletteIsDark());
    const QPixmap onDark = KVImages::named(QStringLiteral("wmTypeTextDarkIcon"));
    ASSERT_FALSE(onDark.isNull());
    EXPECT_EQ(onDark.deviceIndependentSize(), QSizeF(16, 16));

    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(light);
    const QPixmap onLight = KVImages::named(QStringLiteral("wmTypeTextDarkIcon"));
    ASSERT_FALSE(onLight.isNull());
    // The menu icon reads on either palette: light glyph on dark, dark glyph on light.
    EXPECT_GT(centre(onDark).lightness(), 150);
    EXPECT_LT(centre(onLight).lightness(), 100);
    QApplication::setPalette(original);

    EXPECT_TRUE(KVImages::named(QStringLiteral("noSuchImage")).isNull());
    EXPECT_FALSE(KVImages::named(QStringLiteral("photoPlaceholderImage")).isNull()); // from the root folder

    QPixmap red(4, 4);
    red.fill(Qt::red);
    KVImages::setImageForTesting(QStringLiteral("btnOptionLeft"), red);
    EXPECT_EQ(KVImages::named(QStringLiteral("btnOptionLeft")).size(), QSize(4, 4));
    KVImages::clearImagesForTesting();
    EXPECT_EQ(KVImages::named(QStringLiteral("btnOptionLeft")).deviceIndependentSize(), QSizeF(6, 22));
}

} // namespace
