// The whole job from the editor window, as a new user does it: a folder of photos (some turned by
// their EXIF orientation, one carrying a GPS position), a text watermark added from the type list,
// typed in place, dragged towards the lower-right corner and turned by its corner, resize to fit
// 2048 pixels and the GPS data removed, Start, the output folder, the success screen. Then the
// files: all written, upright, within 2048 pixels, without GPS, and the mark where the preview
// showed it. With KORVANE_SCREENSHOT_DIR set, each step's window is saved there.
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "support/ImageFixtures.h"
#include "support/InkBox.h"
#include "support/MetadataFixtures.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVPresetsPopUpController.h"
#include "app/KVSuccessViewController.h"
#include "controls/KVButtonCell.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVPresetPopUpButton.h"
#include "controls/KVTextField.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "editor/KVText.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "gallery/BCCollectionViewTCX.h"
#include "model/KVWatermarkKeys.h"
#include "panels/KVExifOptionsTableCellView.h"
#include "panels/KVResizeOptionsTableCellView.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCellView.h"
#include "panels/KVWatermarkTableRowView.h"
#include "panels/KVWatermarkTypePopover.h"
#include "platform/PropertyList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <cmath>
#include <numbers>

namespace {

const QRgb grey = qRgb(128, 128, 128);
// The photos as seen: 2000 × 3000 upright (stored 3000 × 2000 with orientation 6), and one landscape.
const QSize portrait(2000, 3000);

void send(QWidget *widget, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// A press at `from`, moves in steps to `to`, and the release there, as a hand would drag.
void drag(QWidget *widget, const QPointF &from, const QPointF &to)
{
    send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 12; ++step)
        send(widget, QEvent::MouseMove, from + (to - from) * step / 12.0, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

/// A photo of the given upright size: plain grey with a dark square in its top-left corner, stored
/// turned as a camera held upright stores it when `orientation` is 6.
void writePhoto(const QString &path, QSize upright, int orientation)
{
    vips::VImage photo = fixtures::uniform(upright.width(), upright.height(), {128, 128, 128});
    photo = photo.insert(fixtures::uniform(200, 200, {20, 20, 20}), 0, 0);
    if (orientation == 6)
        photo = photo.rot(VIPS_ANGLE_D270);
    fixtures::write(photo, path, "[Q=92]");
    fixtures::writeExif(path, {}, orientation);
}

/// The changed box of the image's lower-right part (where the mark was put), in the image's pixels.
QRect markBox(const QImage &image, int tolerance = 60)
{
    const QRect part(image.width() * 2 / 5, image.height() * 2 / 5, image.width() - image.width() * 2 / 5,
        image.height() - image.height() * 2 / 5);
    return testsupport::changedBox(image.copy(part), grey, tolerance).translated(part.topLeft());
}

class EditorEndToEnd : public AppDelegateFixture
{
protected:
    int step = 0;

    /// Saves the window in the application's palette and in a dark one, when
    /// KORVANE_SCREENSHOT_DIR is set (run with QT_SCALE_FACTOR=2 for the double-density look).
    void screenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        const QString base = QDir(folder).filePath(QStringLiteral("editor-%1-%2").arg(++step).arg(name));
        window().grab().save(base + QStringLiteral(".png"));
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(60, 60, 60));
        dark.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        window().grab().save(base + QStringLiteral("-dark.png"));
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
    }
    KVMainEditorViewController &editor() { return *delegate->mainEditorVC(); }
    KVPreviewView &canvas() { return *editor().previewView(); }
    KVTableView &table() { return *editor().tableViewOptions(); }
    template<typename Cell>
    Cell *cellAt(qint64 row)
    {
        return dynamic_cast<Cell *>(table().viewAtRow(row));
    }
    bool previewShows(const QString &path, const QSizeF &pixels)
    {
        return testsupport::waitUntil([&] {
            return editor().previewRefresh()->state().kind == KVPreviewState::Kind::photo
                && !editor().previewRefresh()->isRebuildPending() && canvas().backgroundImagePath() == path
                && canvas().backgroundImageSize() == pixels;
        });
    }
};

} // namespace

TEST_F(EditorEndToEnd, APhotoFolderWatermarkedResizedAndStrippedOfGpsFromTheWindow)
{
    ScriptedAlertRunner alerts;
    const QString harbour = dir.file(QStringLiteral("photos/harbour"));
    QDir().mkpath(harbour);
    const QStringList names = {"IMG_201.jpg", "IMG_202.jpg", "IMG_203.jpg", "IMG_204.jpg"};
    for (int i = 0; i < 3; ++i)
        writePhoto(harbour + "/" + names[i], portrait, 6);
    writePhoto(harbour + "/" + names[3], portrait.transposed(), 1);
    fixtures::writeExif(harbour + "/" + names[3],
        {{"Exif.GPSInfo.GPSLatitudeRef", "N"}, {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"}}, 0);
    ASSERT_FALSE(testsupport::metadataValue(harbour + "/" + names[3], "Exif.GPSInfo.GPSLatitude").isEmpty());
    const QString output = openWindowWritingIntoOut({1400, 900});
    ASSERT_FALSE(HasFailure());
    delegate->openFiles({harbour});
    ASSERT_EQ(delegate->pathsToProcess().size(), 4);

    // Another turned photo than the one shown first is chosen in the strip; it shows upright.
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor().selectedIndex() < 4; }));
    const qint64 shownFirst = editor().selectedIndex();
    const QString firstPath = delegate->pathsToProcess().at(shownFirst);
    ASSERT_TRUE(previewShows(
        firstPath, QSizeF(firstPath == harbour + "/" + names[3] ? portrait.transposed() : portrait)));
    screenshot("photos-added");
    QString chosen;
    for (int i = 0; i < 3 && chosen.isEmpty(); ++i) {
        if (delegate->pathsToProcess().indexOf(harbour + "/" + names[i]) != shownFirst)
            chosen = harbour + "/" + names[i];
    }
    const qint64 index = delegate->pathsToProcess().indexOf(chosen);
    BCCollectionViewTCX *grid = editor().thumbnailCollectionView();
    // The strip's layout, computed in the background, is applied before its places are read.
    grid->layoutManager()->waitUntilIdle();
    QCoreApplication::sendPostedEvents(grid);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->rectOfItemAtIndex(index).center().toPoint());
    ASSERT_TRUE(previewShows(chosen, QSizeF(portrait)));
    EXPECT_TRUE(window().windowTitle().endsWith(QStringLiteral(" — %1 of 4").arg(index + 1)))
        << window().windowTitle().toStdString();
    EXPECT_EQ(
        editor().lblImageInfo()->text(), QFileInfo(chosen).fileName() + QStringLiteral(" (2000 x 3000)"));

    // Watermarks on: a default mark, and the quick tour the first time.
    QTest::mouseClick(editor().checkBoxWatermark(), Qt::LeftButton);
    ASSERT_EQ(delegate->settings().watermarks.size(), 1);
    EXPECT_TRUE(modalWindows.windows.contains(QStringLiteral("watermarkQuickTourWindow")));
    screenshot("watermark-on");

    // A text mark from the type list, and the first mark deleted.
    auto *first = cellAt<KVWatermarkCellView>(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first->btnAddWatermark(), Qt::LeftButton);
    ASSERT_TRUE(first->popover()->isShown());
    QTest::mouseClick(first->popover()->list()->rowView(0), Qt::LeftButton);
    ASSERT_EQ(delegate->settings().watermarks.size(), 2);
    const std::shared_ptr<KVWatermark> mark = delegate->settings().watermarks.at(1);
    EXPECT_EQ(mark->type(), KVWatermarkType::text);
    EXPECT_EQ(table().selectedRow(), 1);
    QTest::mouseClick(cellAt<KVWatermarkCellView>(0)->btnDeleteWatermark(), Qt::LeftButton);
    ASSERT_EQ(delegate->settings().watermarks.size(), 1);
    ASSERT_EQ(canvas().graphicCount(), 1);
    KVGraphicPrimitive *graphic = canvas().graphicAt(0);
    ASSERT_EQ(graphic->underlyingWatermark(), mark);
    screenshot("text-added");

    // Its text typed in place, ended by a click beside it.
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, graphic->bounds().center().toPoint());
    ASSERT_TRUE(canvas().editingView());
    QTest::keyClick(canvas().editingView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(canvas().editingView(), QStringLiteral("© Harbour 2026"));
    screenshot("typing");
    const QRectF photo = canvas().backgroundRect();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, (photo.topLeft() + QPointF(30, 30)).toPoint());
    EXPECT_FALSE(canvas().editingView());
    EXPECT_EQ(mark->text(), QStringLiteral("© Harbour 2026"));

    // Dragged towards the lower-right corner, then turned by a corner's rotation area.
    const QPointF centre = graphic->bounds().center();
    const QPointF target(photo.left() + photo.width() * 0.72, photo.top() + photo.height() * 0.82);
    drag(&canvas(), centre, target);
    ASSERT_GT(mark->relativePosition().value_or(QPointF()).x(), 0.7);
    ASSERT_GT(mark->relativePosition().value_or(QPointF()).y(), 0.7);
    ASSERT_EQ(canvas().selectionIndexes(), QList<qsizetype> {0});
    const auto areas = graphic->cursorRectsForRotationHandles();
    ASSERT_FALSE(areas.empty());
    const QPointF handle = areas.begin()->second.center();
    const QPointF pivot = graphic->bounds().center();
    const double turn = -20 * std::numbers::pi / 180;
    const QPointF arm = handle - pivot;
    const QPointF turned = pivot
        + QPointF(arm.x() * std::cos(turn) - arm.y() * std::sin(turn),
            arm.x() * std::sin(turn) + arm.y() * std::cos(turn));
    drag(&canvas(), handle, turned);
    EXPECT_NEAR(std::fmod(mark->rotationAngle() + 360, 360), 340, 3);
    screenshot("moved-and-turned");

    // Resize to fit 2048 pixels, and the GPS data left out.
    QTest::mouseClick(editor().checkBoxResize(), Qt::LeftButton);
    auto *resize = cellAt<KVResizeOptionsTableCellView>(1);
    ASSERT_TRUE(resize);
    resize->popUpBtnResizeType()->setCurrentIndex(int(rawValue(KVResizeType::byMaxSize)));
    Q_EMIT resize->popUpBtnResizeType()->activated(resize->popUpBtnResizeType()->currentIndex());
    for (KVTextField *field : {resize->textFieldWidthOrHeight(), resize->textFieldHeight()}) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("2048"));
    }
    QTest::mouseClick(editor().checkBoxExif(), Qt::LeftButton);
    auto *metadata = cellAt<KVExifOptionsTableCellView>(2);
    ASSERT_TRUE(metadata);
    QAction *gps = metadata->metadataItems().at(0);
    gps->setChecked(false);
    metadata->metadataDidChange(gps);
    EXPECT_EQ(delegate->settings().metadataSettings.metadataOptions.rawValue, 6);
    const QSize fitted(1365, 2048);
    ASSERT_TRUE(previewShows(chosen, QSizeF(fitted)));
    screenshot("settings");

    // Where the preview shows the mark, in the fitted photo's pixels.
    canvas().deselectGraphics();
    QImage drawing(canvas().size(), QImage::Format_RGB32);
    drawing.fill(Qt::black);
    canvas().render(&drawing);
    const QRect frame = canvas().backgroundRect().toAlignedRect();
    const QImage shown = drawing.copy(frame);
    const double scale = canvas().scaleFactor();
    // The window fits the test's screen, so the canvas shows the photo small: the thin strokes of
    // the mark's first glyph fade there, and are found with a finer threshold.
    const QRect previewBox = markBox(shown, 25);
    ASSERT_FALSE(previewBox.isEmpty());

    ASSERT_TRUE(editor().btnStart()->isEnabled());
    QTest::mouseClick(editor().btnStart(), Qt::LeftButton);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return window().currentViewTag() == KVViewTag::success; }, 120000));
    EXPECT_TRUE(alerts.requests.isEmpty());
    screenshot("success");

    for (int i = 0; i < names.size(); ++i) {
        const QString path = output + "/harbour/" + names[i];
        SCOPED_TRACE(path.toStdString());
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage result = reader.read();
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result.size(), i < 3 ? fitted : fitted.transposed());
        // Upright: the dark corner is at the top left as seen.
        EXPECT_LT(qGray(result.pixel(40, 40)), 60);
        EXPECT_GT(qGray(result.pixel(result.width() - 40, 40)), 100);
        EXPECT_TRUE(testsupport::metadataValue(path, "Exif.GPSInfo.GPSLatitude").isEmpty());
        if (names[i] != QFileInfo(chosen).fileName())
            continue;
        const QRect written = markBox(result.convertToFormat(QImage::Format_RGB32));
        ASSERT_FALSE(written.isEmpty());
        // One canvas pixel, plus the half pixel by which either side's edge pixels may fade.
        const double tolerance = scale + 1.5;
        EXPECT_NEAR(previewBox.left() * scale, written.left(), tolerance);
        EXPECT_NEAR(previewBox.top() * scale, written.top(), tolerance);
        EXPECT_NEAR((previewBox.right() + 1) * scale, written.right() + 1, tolerance);
        EXPECT_NEAR((previewBox.bottom() + 1) * scale, written.bottom() + 1, tolerance);
    }
}

// A preset file holding a text mark and a script of a text far longer than a watermark holds (a
// hand-edited file, or one from another program): chosen in the window, its marks come in cut to
// the longest text, and the preview lays out and draws no more than that.
TEST_F(EditorEndToEnd, APresetWithAHugeMarkTextOpensInTheWindowCut)
{
    ScriptedAlertRunner alerts;
    const QString huge = QStringLiteral("A mark far too long. ").repeated(10'000);
    const auto mark = [&](KVWatermarkType type) {
        KVWatermark watermark;
        watermark.setType(type);
        watermark.setFontSize(48);
        QVariantMap stored = watermark.dictionaryRepresentation();
        stored.insert(rawValue(KVWatermarkDefaultsKeys::text), huge);
        return stored;
    };
    const QVariantMap preset = {{"name", "Huge"},
        {"watermarks", QVariantList {mark(KVWatermarkType::text), mark(KVWatermarkType::script)}}};
    const QString store = delegate->presetStore().storeFilePath().value();
    QDir().mkpath(QFileInfo(store).path());
    ASSERT_TRUE(platform::PropertyList::writeFile(QVariantMap {{"Huge", preset}}, store));
    defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
    defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), true);
    const QString photo = dir.file(QStringLiteral("photo.jpg"));
    writePhoto(photo, {640, 480}, 1);

    window().resize(1400, 900);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    delegate->applicationDidFinishLaunching();
    delegate->openFiles({photo});
    ASSERT_TRUE(previewShows(photo, QSizeF(640, 480)));

    KVPresetPopUpButton *popUp = delegate->presetsPopUp().button();
    ASSERT_TRUE(popUp);
    popUp->setCurrentIndex(popUp->findText(QStringLiteral("Huge")));
    Q_EMIT popUp->activated(popUp->currentIndex());
    ASSERT_EQ(delegate->settings().watermarks.size(), 2);
    const QString cut = huge.left(KVWatermark::maximumTextLength);
    for (const std::shared_ptr<KVWatermark> &watermark : delegate->settings().watermarks)
        EXPECT_EQ(watermark->text(), cut);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return canvas().graphicCount() == 2 && !editor().previewRefresh()->isRebuildPending(); }));
    for (qint64 i = 0; i < canvas().graphicCount(); ++i) {
        if (auto *text = dynamic_cast<KVText *>(canvas().graphicAt(i))) {
            EXPECT_EQ(text->contents(), cut);
            ASSERT_TRUE(text->layout().has_value());
            EXPECT_EQ(text->layout()->text(), cut);
        }
    }
    // The marks show on the photo in the preview.
    screenshot("huge-mark-text");
    const QImage shown = canvas().grab().toImage();
    EXPECT_FALSE(testsupport::changedBox(shown.copy(canvas().backgroundRect().toRect()), grey, 60).isEmpty());
}
