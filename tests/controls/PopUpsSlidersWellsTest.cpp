/*
 * Tests the pop-up buttons, combo box, slider and colour well. It checks how they pick and draw
 * named images per state, where they place captions, swatches and fills, which events they accept,
 * and in what order they call their click handler and send signals. Named images are swapped with
 * KVImages' testing hooks and cleared after use. The colour wells share one application-wide
 * colour panel.
 */
#include "controls/KVBorderedColorWell.h"
#include "controls/KVColorPanel.h"
#include "controls/KVComboBox.h"
#include "controls/KVImages.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QPixmap solid(const QColor &color, QSize size = {16, 16})
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

/// Logs clicks and, through `log`, what happened after them.
class OrderLog : public QObject, public KVClickHandler
{
public:
    // Every handler call adds "click". Tests connect signals that append to the same log, so the
    // list records the order of both. Being a QObject lets it act as a connection's context
    // object.
    void handleClickOn(QWidget *) override { log << QStringLiteral("click"); }
    QStringList log;
};

void sendWheel(QWidget *widget, int delta)
{
    // The angle delta is vertical, and 120 is one wheel notch. sendEvent delivers at once, so the
    // caller can check the effect right after.
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(ImagePopUp, ShowsTheLightIconOfTheChosenTypeAndPlacesTheCaptionAfterIt)
{
    KVPopUpButtonWithAlternateImages popUp;
    popUp.resize(160, 22);
    popUp.addItemWithImage(QStringLiteral("Script"), QStringLiteral("wmTypeScriptDarkIcon"));
    popUp.addItemWithImage(QStringLiteral("Unnamed"), QString());
    popUp.addItemWithImage(QStringLiteral("Other"), QStringLiteral("resTypeWidthImage"));
    popUp.addItem(QStringLiteral("Plain"));

    popUp.setCurrentIndex(0);
    const QImage shown = popUp.displayedImage().toImage();
    const QImage light = KVImages::named(QStringLiteral("wmTypeScriptLightIcon")).toImage();
    // For item 0 the button shows the light form of the named dark icon.
    EXPECT_EQ(shown, light);
    // The list keeps the dark icon.
    EXPECT_EQ(popUp.itemIcon(0).pixmap(16, 16).toImage(),
        KVImages::named(QStringLiteral("wmTypeScriptDarkIcon")).toImage());
    // The caption starts 7 in and is moved right by the 16-wide icon.
    EXPECT_EQ(popUp.captionRect(13).x(), 7 + 16);

    popUp.setCurrentIndex(2);
    // A name outside the table: the item's own image.
    EXPECT_EQ(popUp.displayedImage().toImage(), popUp.itemIcon(2).pixmap(16, 16).toImage());
    popUp.setCurrentIndex(1);
    EXPECT_TRUE(popUp.displayedImage().isNull());
    popUp.setCurrentIndex(3);
    EXPECT_TRUE(popUp.displayedImage().isNull());
    // With no image the caption is 7 in and 142 wide, 18 less than the 160 width. Its top is 11 -
    // 6.5 = 4.5, which centres a 13-high caption on the 22-high button.
    EXPECT_EQ(popUp.captionRect(13).x(), 7);
    EXPECT_EQ(popUp.captionRect(13).width(), 160 - 18);
    EXPECT_EQ(popUp.captionRect(13).y(), 11 - 6.5);
}

TEST(ImagePopUp, DrawsItsPiecesPerStateAndFallsBackWithoutACompleteSet)
{
    // The pieces are set before the pop-up is built and cleared right after. The drawing below
    // therefore shows the images it loaded at construction.
    KVImages::setImageForTesting(QStringLiteral("btnOptionLeft"), solid(Qt::red, {6, 22}));
    KVImages::setImageForTesting(QStringLiteral("btnOptionCenter"), solid(Qt::green, {1, 22}));
    KVImages::setImageForTesting(QStringLiteral("btnOptionPopupRight"), solid(Qt::blue, {20, 22}));
    KVPopUpButton popUp;
    KVImages::clearImagesForTesting();
    popUp.resize(100, 22);
    popUp.addItem(QString());
    QImage picture = popUp.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 11)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(50, 11)), QColor(Qt::green));
    // In a 100-wide button the 20-wide right piece covers x 80 to 99, so x 90 is blue. The middle
    // stretches between the two caps.
    EXPECT_EQ(QColor(picture.pixel(90, 11)), QColor(Qt::blue));
    EXPECT_TRUE(popUp.pressedPieces().isComplete());
    // No disabled pieces: a disabled pop-up shows its normal pieces faded.
    popUp.setEnabled(false);
    EXPECT_FALSE(popUp.currentPieces().isComplete());
    picture = popUp.grab().toImage();
    const QColor faded = picture.pixelColor(50, 11);
    EXPECT_NE(faded, QColor(Qt::green));
    EXPECT_GT(faded.green(), 60);
    // Faded means no longer pure green yet still clearly green: above 60 green, and more than 60
    // over the red.
    EXPECT_GT(faded.green(), faded.red() + 60);
}

TEST(ImagePopUp, AsAPullDownShowsItsTitleAndOpensItsMenuAfterSayingSo)
{
    QWidget window;
    auto *pullDown = new KVPopUpButton(&window);
    pullDown->resize(150, 22);
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    pullDown->setPullDownMenu(&menu);
    pullDown->setTitle(QStringLiteral("Title"));
    EXPECT_EQ(pullDown->caption(), "Title");
    EXPECT_TRUE(pullDown->displayedImage().isNull());
    window.show();

    QStringList log;
    QObject::connect(pullDown, &KVPopUpButton::willPopUp, [&] { log << QStringLiteral("will pop up"); });
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { log << QStringLiteral("menu"); });
    QSignalSpy picks(&menu, &QMenu::triggered);
    pullDown->setFocus();
    // The key click returns with the menu visible, so the keys below go to the open menu. The log
    // shows willPopUp came before the menu's aboutToShow.
    QTest::keyClick(pullDown, Qt::Key_Space);
    EXPECT_EQ(log, QStringList({"will pop up", "menu"}));
    EXPECT_TRUE(menu.isVisible());
    // While the menu is open the button draws its pressed pieces, and it goes back to normal once
    // a pick closes the menu.
    EXPECT_EQ(pullDown->currentPieces().left.toImage(), pullDown->pressedPieces().left.toImage());
    QTest::keyClick(&menu, Qt::Key_Down);
    // With nothing highlighted, Down selects the first action, so Return picks First.
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).value<QAction *>(), first);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(pullDown->currentPieces().left.toImage(), pullDown->normalPieces().left.toImage());
    EXPECT_EQ(pullDown->count(), 0) << "a pull-down has no chosen item";

    // Without a menu it is an ordinary pop-up again, and its caption is the chosen item.
    pullDown->setPullDownMenu(nullptr);
    pullDown->addItem(QStringLiteral("Item"));
    EXPECT_EQ(pullDown->caption(), "Item");
}

// Only a focused pop-up, combo box or slider takes the wheel; the others leave it to the sidebar.
TEST(InputControls, TheWheelChangesNothingWithoutFocus)
{
    QWidget window;
    auto *popUp = new KVPopUpButton(&window);
    popUp->addItems({"a", "b", "c"});
    auto *combo = new KVComboBox(&window);
    combo->addItems({"9", "10", "12"});
    auto *slider = new KVSlider(&window);
    slider->setRange(0, 100);
    slider->setValue(50);
    window.show();
    // No control was given focus, so each wheel event must leave the value where it was.
    sendWheel(popUp, -120);
    sendWheel(combo, -120);
    sendWheel(slider, 120);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(slider->value(), 50);
}

TEST(ComboBox, NeitherCompletesInlineNorInsertsTypedValues)
{
    QWidget window;
    auto *combo = new KVComboBox(&window);
    combo->addItems({"9", "10", "12", "100"});
    combo->setCurrentIndex(-1);
    window.show();
    combo->lineEdit()->setFocus();
    QTest::keyClicks(combo->lineEdit(), "1");
    // Typing 1 leaves the text as 1, although 10, 12 and 100 start with it, so nothing is
    // completed inline.
    EXPECT_EQ(combo->currentText(), "1");
    QTest::keyClicks(combo->lineEdit(), "7");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // Return on 17 keeps the count at 4: the typed value is shown but not added as an item.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "17");
    EXPECT_EQ(combo->lineEdit()->palette().color(QPalette::Highlight), QColor(226, 251, 255));
}

// The value stays white on the dark text part when the box is put into a panel or the
// application's palette changes (the combo box passes its own palette on to its editor then).
TEST(ComboBox, KeepsItsValueWhiteOnTheTextPartInAnyParentAndPalette)
{
    QWidget window;
    // Made without a parent and reparented afterwards. Then both the window's palette and the
    // application's palette change, which covers each way the editor can be handed a new palette.
    KVComboBox *combo = new KVComboBox;
    combo->addItems({"48"});
    combo->setParent(&window);
    QPalette light = window.palette();
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    window.setPalette(light);
    QApplication::setPalette(QPalette(QColor(53, 53, 53), QColor(35, 35, 35)));
    EXPECT_EQ(combo->lineEdit()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(combo->lineEdit()->palette().color(QPalette::Base).alpha(), 0);
    QApplication::setPalette(QPalette());
}

TEST(ComboBox, DrawsTheButtonImageOfItsStateBesideTheTextPart)
{
    KVImages::setImageForTesting(QStringLiteral("btnComboboxOption"), solid(Qt::red, {22, 22}));
    KVImages::setImageForTesting(QStringLiteral("btnComboboxOptionPressed"), solid(Qt::blue, {22, 22}));
    KVComboBox combo;
    combo.resize(60, 22);
    // At width 60 the text part spans x 0 to 49, and the 22-wide button image starts at 42,
    // overlapping it by 7. x 55 lies in the image.
    EXPECT_EQ(combo.textPartRect(), QRectF(0, 0, 49, 22));
    EXPECT_EQ(combo.buttonImageRect(), QRectF(42, 0, 22, 22));
    EXPECT_EQ(QColor(combo.grab().toImage().pixel(55, 11)), QColor(Qt::red));
    combo.setIsActivated(true);
    EXPECT_EQ(QColor(combo.grab().toImage().pixel(55, 11)), QColor(Qt::blue));
    KVImages::clearImagesForTesting();
    KVImages::setImageForTesting(QStringLiteral("btnComboboxOption"), QPixmap());
    combo.setIsActivated(false);
    // With the normal image null, the combo box has no button rect and the text part's fill shows
    // instead.
    EXPECT_TRUE(combo.buttonImageRect().isNull());
    EXPECT_EQ(QColor(combo.grab().toImage().pixel(20, 11)), KVComboBox::textPartFillColor());
    KVImages::clearImagesForTesting();
}

TEST(ComboBox, TellsItsClickHandlerFromTheTextAndFromTheButton)
{
    QWidget window;
    auto *combo = new KVComboBox(&window);
    combo->resize(80, 22);
    combo->addItems({"9", "10"});
    OrderLog handler;
    combo->setDelegate(&handler);
    QObject::connect(
        combo, &KVComboBox::willPopUp, &handler, [&] { handler.log << QStringLiteral("popup"); });
    window.show();
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(combo, Qt::LeftButton, {}, QPoint(75, 11));
    // The text click and the button press each call the handler. Only the button press opens the
    // list, and it does so after the handler.
    EXPECT_EQ(handler.log, QStringList({"click", "click", "popup"}));
    EXPECT_TRUE(combo->isActivated());
    combo->hidePopup();
    EXPECT_FALSE(combo->isActivated());
}

TEST(Slider, FillsToTheValueClampedToItsRange)
{
    struct Case
    {
        int min, max, value;
        double fraction;
    };
    // Each case fits (value - min) / (max - min): from 1 to 101 at 51 that is 50 / 100 = 0.5. The
    // empty range 5 to 5 gives 0, and values outside the range clamp to 0 or 1.
    const Case cases[] = {
        {0, 100, 50, 0.5},
        {0, 100, 100, 1},
        {0, 100, 0, 0},
        {1, 100, 1, 0}, // a range from 1: the minimum fills nothing
        {1, 101, 51, 0.5},
        {5, 5, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        EXPECT_DOUBLE_EQ(KVSlider::filledFraction(c.min, c.max, c.value), c.fraction);
    }
    EXPECT_DOUBLE_EQ(KVSlider::filledFraction(0, 100, 250), 1);
    EXPECT_DOUBLE_EQ(KVSlider::filledFraction(0, 100, -20), 0);

    KVSlider slider;
    slider.resize(200, 22);
    slider.setRange(0, 100);
    slider.setValue(100);
    const QRectF bar = slider.barRect();
    EXPECT_DOUBLE_EQ(slider.filledRect().width(), bar.width() - 1); // one point short of the end
    slider.setValue(0);
    EXPECT_TRUE(slider.filledRect().isEmpty());
    slider.setTrack(KVSlider::Track::optimizeLevel);
    slider.setRange(1, 5);
    slider.setTickInterval(1);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setValue(5);
    // On the optimize-level track nothing fills, even at the maximum, and one tick is drawn for
    // each value from 1 to 5.
    EXPECT_TRUE(slider.filledRect().isEmpty());
    ASSERT_EQ(slider.tickRects().size(), 5);
    const QImage picture = slider.grab().toImage();
    const QRectF tick = slider.tickRects().at(1);
    EXPECT_EQ(QColor(picture.pixel(int(tick.x()), int(tick.center().y()))), KVSlider::tickColor());
}

TEST(Slider, ReportsOnlyTheUsersChangesAfterTellingItsHandler)
{
    KVSlider slider;
    slider.resize(200, 22);
    slider.setRange(0, 100);
    OrderLog handler;
    slider.setDelegate(&handler);
    QObject::connect(
        &slider, &KVSlider::userValueChanged, &handler, [&](int v) { handler.log << QString::number(v); });
    slider.show();
    slider.setValue(30);
    // A value set by the program reaches neither the handler nor userValueChanged.
    EXPECT_TRUE(handler.log.isEmpty());
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(190, 11));
    // A click near the right end logs the handler's click first, then at least one reported value.
    ASSERT_GE(handler.log.size(), 2);
    EXPECT_EQ(handler.log.at(0), "click");
    EXPECT_GT(slider.value(), 30);
    slider.setFocus();
    handler.log.clear();
    QTest::keyClick(&slider, Qt::Key_Home);
    // A key change is reported without a handler call, so Home logs 0 alone.
    EXPECT_EQ(handler.log, QStringList({"0"}));
}

TEST(ColorWell, DrawsItsArtworkOrAFrameAroundTheSwatch)
{
    KVImages::setImageForTesting(QStringLiteral("btnWmColorWell"), solid(Qt::red, {44, 22}));
    KVImages::setImageForTesting(QStringLiteral("btnWmColorWellPressed"), solid(Qt::blue, {44, 22}));
    KVBorderedColorWell well;
    well.resize(44, 22);
    well.setColor(Qt::green);
    // In the 44 by 22 well the swatch is inset 5 across and 4 down on each side: 5 + 34 + 5 = 44
    // and 4 + 14 + 4 = 22.
    EXPECT_EQ(well.swatchRect(), QRectF(5, 4, 34, 14));
    QImage picture = well.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(22, 11)), QColor(Qt::green));
    well.activate();
    EXPECT_EQ(QColor(well.grab().toImage().pixel(2, 2)), QColor(Qt::blue));
    well.deactivate();
    KVImages::setImageForTesting(QStringLiteral("btnWmColorWell"), QPixmap());
    picture = well.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(22, 11)), QColor(Qt::green));
    // Without the artwork the well draws its own frame. x 4 is the column just left of the swatch,
    // which starts at 5.
    EXPECT_LT(QColor(picture.pixel(4, 11)).lightness(), 40); // the dark frame round the swatch
    KVImages::clearImagesForTesting();
    // The panel comes from shared() and is not owned by this test, so it is hidden here before the
    // next one.
    KVColorPanel::shared().dialog()->hide();
}

// A click tells the handler before the panel opens; one well is active at a time; the user's picks
// reach the active well and the application, and colours set by the program are silent.
TEST(ColorWell, SharesOnePanelAndReportsTheUsersPicks)
{
    QWidget window;
    auto *first = new KVBorderedColorWell(&window);
    auto *second = new KVBorderedColorWell(&window);
    second->move(50, 0);
    OrderLog handler;
    first->setDelegate(&handler);
    QSignalSpy firstPicks(first, &KVBorderedColorWell::colorChanged);
    QSignalSpy appPicks(&KVColorPanel::shared(), &KVColorPanel::colorChanged);
    window.show();
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(handler.log, QStringList({"click"}));
    EXPECT_TRUE(first->isActive());
    EXPECT_TRUE(KVColorPanel::shared().dialog()->isVisible());
    first->setColor(Qt::yellow);
    EXPECT_EQ(firstPicks.count(), 0);
    KVColorPanel::shared().dialog()->setCurrentColor(Qt::magenta);
    // A change made in the dialog reaches the active well and fires the well's signal and the
    // panel's signal once each.
    EXPECT_EQ(first->color(), QColor(Qt::magenta));
    EXPECT_EQ(firstPicks.count(), 1);
    EXPECT_EQ(appPicks.count(), 1);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(second->isActive());
    KVColorPanel::shared().dialog()->close();
    EXPECT_FALSE(second->isActive());
    delete second;
    // After the well is deleted, the panel reports no active well.
    EXPECT_EQ(KVColorPanel::shared().activeWell(), nullptr);
}

} // namespace
