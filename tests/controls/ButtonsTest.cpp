/*
 * Checks how the custom buttons paint by grabbing each widget into an image and reading single
 * pixels. It covers three-part image buttons and their state fallbacks, gallery buttons loaded
 * from named images, the preset pop-up's title, chevron and dark list, flat image buttons, the
 * cursor button, and two backdrop views. Named images are swapped through KVImages' testing hooks
 * and cleared again, so later tests see the real artwork.
 */
#include "controls/KVAnimationBkgView.h"
#include "controls/KVButtonCell.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVImages.h"
#include "controls/KVPresetPopUpButton.h"
#include "controls/KVThumbnailPreviewArea.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QPaintEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QPixmap solid(const QColor &color, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QColor at(QWidget &widget, int x, int y)
{
    // grab renders the widget even when it has not been shown, so pixels can be sampled from
    // widgets that are never put on screen.
    return widget.grab().toImage().pixelColor(x, y);
}

TEST(ThreePartButton, DrawsCapsAtTheirSizeAndTheMiddleBetweenThem)
{
    KVThreePartImageButton button;
    button.resize(100, 30);
    // A right cap taller than the middle piece sets the middle's height.
    button.setNormalPieces({solid(Qt::red, {6, 28}), solid(Qt::green, {1, 20}), solid(Qt::blue, {8, 28})});
    button.setDisabledPieces(
        {solid(Qt::darkRed, {6, 28}), solid(Qt::darkGreen, {1, 28}), solid(Qt::darkBlue, {8, 28})});
    EXPECT_EQ(at(button, 3, 10), QColor(Qt::red));
    EXPECT_EQ(at(button, 50, 26), QColor(Qt::green));
    // With width 100 and an 8-wide right cap, blue starts at x 92, so x 91 is the last column of
    // the stretched middle. The 6-wide left cap covers x 0 to 5.
    EXPECT_EQ(at(button, 92, 10), QColor(Qt::blue));
    EXPECT_EQ(at(button, 91, 10), QColor(Qt::green));

    // Disabled wins over pressed.
    button.setDown(true);
    button.setEnabled(false);
    EXPECT_EQ(at(button, 50, 10), QColor(Qt::darkGreen));
    // No pressed set: the platform's button.
    button.setEnabled(true);
    button.setDown(true);
    // With no pressed pieces the current set is incomplete. The pixel then only has to differ from
    // the normal middle's green.
    EXPECT_FALSE(button.currentPieces().isComplete());
    EXPECT_NE(at(button, 50, 10), QColor(Qt::green));
}

TEST(GalleryButton, LoadsThePrimaryOrSecondaryPiecesByName)
{
    KVGalleryButton button(QStringLiteral("Start"));
    const QImage primary = KVImages::named(QStringLiteral("btnGalleryPrimaryCenter")).toImage();
    EXPECT_EQ(button.normalPieces().fill.toImage(), primary);
    button.setIsPrimary(false);
    EXPECT_EQ(button.normalPieces().fill.toImage(),
        KVImages::named(QStringLiteral("btnGallerySecondaryCenter")).toImage());
    // Both looks share the primary disabled pieces.
    EXPECT_EQ(button.disabledPieces().fill.toImage(),
        KVImages::named(QStringLiteral("btnGalleryPrimaryCenterDisabled")).toImage());
    // A missing image keeps the piece it replaces.
    KVImages::setImageForTesting(QStringLiteral("btnGalleryPrimaryCenter"), QPixmap());
    // Switching back to primary while the primary centre is null keeps the secondary fill that was
    // loaded before.
    button.setIsPrimary(true);
    EXPECT_EQ(button.normalPieces().fill.toImage(),
        KVImages::named(QStringLiteral("btnGallerySecondaryCenter")).toImage());
    // Clearing the test images lets this and later tests resolve the real artwork again.
    KVImages::clearImagesForTesting();
    EXPECT_EQ(button.sizeHint().height(), 28);
}

/// Counts its repaints.
class CountingPresetPopUp : public KVPresetPopUpButton
{
public:
    // Incremented by every paintEvent, so a test can tell whether a property change asked for a
    // repaint.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        KVPresetPopUpButton::paintEvent(event);
    }
};

TEST(PresetPopUp, ShowsTheNameOnOneLineAndItalicOnlyWhenEdited)
{
    CountingPresetPopUp popUp;
    popUp.resize(200, 22);
    popUp.addItem(QStringLiteral("Web\nexport"));
    // The newline is dropped, not turned into a space.
    EXPECT_EQ(popUp.displayedTitle(), "Webexport");
    popUp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popUp));
    // Waits for a first paint so the counts below start from a settled widget.
    ASSERT_TRUE(testsupport::waitUntil([&] { return popUp.paints > 0; }));
    const int plain = popUp.paints;
    popUp.setIsItalic(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return popUp.paints > plain; }));
    // A paint that was asked for arrives when the posted events are delivered, so once they are,
    // setting the same value again has asked for none.
    const int before = popUp.paints;
    popUp.setIsItalic(true);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(popUp.paints, before);
    EXPECT_TRUE(popUp.isItalic());

    const QRectF title = popUp.titleRect(16);
    EXPECT_EQ(title.right(), 198.5 - 12);
    const QPolygonF chevron = popUp.chevron();
    EXPECT_EQ(chevron.at(1).y() - chevron.at(0).y(), 3); // pointing down
    // The second point lies 3 below the first and the third lies 7 to its right, giving a downward
    // chevron 7 wide.
    EXPECT_EQ(chevron.at(2).x() - chevron.at(0).x(), 7);

    // The list opens dark with light text, like the menus, under a light desktop palette too.
    popUp.addItem(QStringLiteral("Print"));
    popUp.setCurrentIndex(0);
    popUp.showPopup();
    const QImage list = popUp.view()->grab().toImage();
    // The second item's row is sampled 4 pixels in from the list's right edge. A lightness under
    // 64 counts as dark.
    const QRect item = popUp.view()->visualRect(popUp.model()->index(1, 0));
    EXPECT_LT(QColor(list.pixel(list.width() - 4, item.center().y())).lightness(), 64);
    popUp.hidePopup();
}

TEST(ButtonCells, FlatButtonsAndTheCursorButton)
{
    KVButtonCellWithImage imageButton;
    imageButton.resize(30, 30);
    // Before any image is set, the button shows only its fill colour. Once it is down, it draws
    // the alternate image instead of the image.
    EXPECT_EQ(at(imageButton, 15, 15), KVButtonCellWithImage::fillColor());
    imageButton.setImage(solid(Qt::red, {10, 10}));
    imageButton.setAlternateImage(solid(Qt::blue, {10, 10}));
    EXPECT_EQ(at(imageButton, 15, 15), QColor(Qt::red));
    imageButton.setDown(true);
    EXPECT_EQ(at(imageButton, 15, 15), QColor(Qt::blue));

    KVButtonCell cell(QStringLiteral("Browse..."));
    cell.resize(80, 24);
    EXPECT_EQ(at(cell, 4, 12), KVButtonCell::fillColor());

    KVButtonWithCursor link(QStringLiteral("Show"));
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
    link.setButtonCursor(QCursor(Qt::PointingHandCursor));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    // Passing nullopt drops the custom cursor and brings back the arrow.
    link.setButtonCursor(std::nullopt);
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
}

TEST(PlainViews, FillTheirWholeBounds)
{
    KVAnimationBkgView backdrop;
    backdrop.resize(40, 30);
    QImage picture(backdrop.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A partial repaint still fills everything.
    backdrop.render(&picture, QPoint(), QRegion(0, 0, 5, 5));
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(28, 28, 28));
    KVThumbnailPreviewArea area;
    area.resize(10, 10);
    EXPECT_EQ(at(area, 5, 5), QColor(41, 41, 41));
}

} // namespace
