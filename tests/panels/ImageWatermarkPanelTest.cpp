/*
 * Drives the image watermark cell through its controls against a fake host: Browse, the size
 * fields, the constrain and proportional toggles, the opacity controls and the type pop-up. Each
 * test checks both the stored watermark and what the fields show. DialogHost scripts the file
 * dialog and records alerts, ImageCell builds a cell around a fresh image watermark set up by a
 * callback, and picture writes solid test images into a temporary directory. PostLog records posts
 * as "name:changeType" entries, which the tests compare in order.
 */
#include "WatermarkCellFixture.h"

#include "controls/KVButtonCell.h"
#include "controls/KVImages.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"
#include "controls/KVThreePartImageButton.h"
#include "engine/KVImageProcessor.h"
#include "panels/KVWatermarkImageOptionsTableCellView.h"
#include "platform/TiffRepresentation.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace optionsfixture;
using testsupport::TempDir;

namespace {

// The prefix of a watermarkSettingsDidChange entry in a PostLog; the tests append the change type
// to it.
const QString changed = rawValue(KVNotification::watermarkSettingsDidChange) + QLatin1Char(':');

/// The shared state with the two dialogs scripted: the open dialog answers `chosenFile`, and
/// every alert is recorded as "warning|title|info" or "info|title|info".
class DialogHost : public FakeHost
{
public:
    // Counting openings lets a test check that one click opens exactly one dialog. A chosenFile of
    // nullopt acts as a cancelled dialog.
    std::optional<QString> chooseWatermarkImageFile() override
    {
        ++openDialogs;
        return chosenFile;
    }
    void showAlert(const QString &title, const QString &info, bool isWarning) override
    {
        // Alerts are kept as one string, so a test can match a prefix with startsWith while the
        // message text goes on.
        alerts.append(QStringList {isWarning ? "warning" : "info", title, info}.join(QLatin1Char('|')));
    }

    std::optional<QString> chosenFile;
    int openDialogs = 0;
    QStringList alerts;
};

/// An image cell showing a fresh image watermark of `host`, set up by `prepare`.
struct ImageCell : ShownWatermarkCell<KVWatermarkImageOptionsTableCellView>
{
    explicit ImageCell(FakeHost &host, const std::function<void(KVWatermark &)> &prepare = {})
        : ShownWatermarkCell(host, KVWatermarkType::image, prepare)
    { }
};

/// A solid picture of `width` x `height` written as PNG (or as the extension says) in `dir`.
QString picture(const TempDir &dir, const QString &name, int width, int height)
{
    return fixtures::write(fixtures::uniform(width, height, {200, 40, 40}), dir.file(name));
}

/// A GIF of two 1 x 1 frames.
QByteArray twoFrameGif()
{
    const QByteArray frame = QByteArray::fromHex("2c0000000001000100000202440100");
    // The same frame bytes are appended twice, which is what makes the Browse test treat this file
    // as animated.
    return QByteArray::fromHex("47494638396101000100800000000000ffffff") + frame + frame
        + QByteArray("\x3b", 1);
}

QSize shownSize(const KVWatermarkImageOptionsTableCellView &cell)
{
    // toInt yields 0 for an empty or non-numeric field.
    return QSize(cell.textFieldImageWidth()->text().toInt(), cell.textFieldImageHeight()->text().toInt());
}

QSize storedSize(const KVWatermark &mark)
{
    // A missing side reads as −1, and fractions are cut off, so a stored 300.7 becomes 300.
    return QSize(int(mark.imageWidth().value_or(-1)), int(mark.imageHeight().value_or(-1)));
}

} // namespace

// Browse fits the picture inside the selected photo, both taken upright, without enlarging it,
// and stores the path, an upright copy and the size (announced once, as a new path).
TEST(ImageWatermarkPanel, BrowseFitsThePictureUprightInsideTheSelectedPhoto)
{
    TempDir dir;
    const QString landscape = picture(dir, "landscape.jpg", 1600, 1200);
    const QString portrait = picture(dir, "portrait.jpg", 1600, 1200);
    fixtures::writeExif(portrait, {}, 6);
    // Stale TIFF data of a 7 × 7 picture, a 10 × 10 size and constrain turned off; Browse must
    // replace all of them.
    const std::optional<QByteArray> oldPicture =
        platform::TiffRepresentation::fromFile(picture(dir, "old.png", 7, 7));
    const QString turnedPicture = picture(dir, "turned.jpg", 400, 100);
    fixtures::writeExif(turnedPicture, {}, 8);
    struct Case
    {
        const char *name;
        QString picture;
        std::optional<QString> photo;
        QSize expected;
    };
    // The picture fits in the upright photo without growing. 4000 × 3000 in 1600 × 1200 scales by
    // 0.4; on the turned photo, upright 1200 × 1600, it scales by 0.3, giving 1200 × 900. In the
    // 600 × 400 fallback it scales by min(0.15, 0.133), giving 533 × 400. A 10000 × 1 hairline
    // scaled by 0.06 would be 0.06 high and is kept at 1.
    const QList<Case> cases = {
        {"large picture on a landscape photo", picture(dir, "big.png", 4000, 3000), landscape, {1600, 1200}},
        {"large picture on a photo stored turned", picture(dir, "big2.png", 4000, 3000), portrait,
            {1200, 900}},
        {"no photo selected: 600 x 400", picture(dir, "big3.png", 4000, 3000), std::nullopt, {533, 400}},
        {"unreadable photo: 600 x 400", picture(dir, "big4.png", 4000, 3000), dir.write("bad.jpg", "no"),
            {533, 400}},
        {"small picture kept", picture(dir, "small.png", 300, 200), landscape, {300, 200}},
        {"picture stored turned is used upright", turnedPicture, landscape, {100, 400}},
        {"a hairline never becomes 0 high", picture(dir, "line.png", 10000, 1), std::nullopt, {600, 1}},
        {"a thin column never becomes 0 wide", picture(dir, "column.png", 1, 9000), landscape, {1, 1200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogHost host;
        host.chosenFile = c.picture;
        host.photoPath = c.photo;
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImageData(oldPicture);
            m.setImageWidth(10);
            m.setImageHeight(10);
            m.setConstrainsImageProportions(false);
        });
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
            rawValue(KVNotification::selectedSettingsDidChange)});
        // What the preview's graphic reads when it hears of the new path.
        std::optional<QSize> pictureAtAnnouncement;
        auto &center = platform::NotificationCenter::defaultCenter();
        // When imagePathChanged is announced, the new picture must already be stored, so a
        // listener reading it sees the new size and not the old 7 × 7.
        const auto token = center.addObserver(rawValue(KVNotification::watermarkSettingsDidChange),
            image.mark.get(), [&](const platform::Notification &n) {
                if (watermarkChangeType(n.userInfo) == KVWatermarkChangeType::imagePathChanged)
                    if (auto shown = KVImageProcessor::watermarkPicture(*image.mark))
                        pictureAtAnnouncement = shown->size();
            });

        QTest::mouseClick(image.cell.btnBrowse(), Qt::LeftButton);
        // Removed before the lambda's captured locals leave scope at the end of the iteration.
        center.removeObserver(token);

        EXPECT_EQ(storedSize(*image.mark), c.expected);
        EXPECT_EQ(shownSize(image.cell), c.expected);
        EXPECT_EQ(image.mark->imagePath(), c.picture);
        ASSERT_TRUE(image.mark->imageData());
        // The stored copy starts with a TIFF byte-order mark, so it is kept as TIFF whatever the
        // chosen file's format.
        EXPECT_TRUE(image.mark->imageData()->startsWith("II") || image.mark->imageData()->startsWith("MM"));
        EXPECT_TRUE(image.mark->constrainsImageProportions());
        EXPECT_TRUE(image.cell.btnConstrainProportions()->isChecked());
        EXPECT_TRUE(image.mark->postsSizeChangedNotifications());
        // The order matters: the selection change first, then the constrain state, and the new
        // path last.
        EXPECT_EQ(log.entries,
            QStringList({rawValue(KVNotification::selectedSettingsDidChange) + ":",
                changed + "constrainProportionsStateChanged", changed + "imagePathChanged"}));
        EXPECT_TRUE(host.alerts.isEmpty());
        // The stored copy is what the preview and the batch draw: the picture, upright.
        const std::optional<platform::Image> stored = KVImageProcessor::watermarkPicture(*image.mark);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), image.cell.imageActualSize().toSize());
        EXPECT_EQ(pictureAtAnnouncement, stored->size());
    }
}

// A file that cannot become the picture is refused with a message naming it, and the watermark
// keeps what it had; a cancelled dialog says nothing. An animated GIF is taken, with a note that
// only its first frame shows.
TEST(ImageWatermarkPanel, BrowseRefusesUnusableFilesWithAMessageAndKeepsTheWatermark)
{
    TempDir dir;
    const QString keptPath = picture(dir, "kept.png", 40, 20);
    struct Case
    {
        const char *name;
        std::optional<QString> file;
        QString alert; // "" for none
        bool taken = false;
    };
    // 20000 pixels is the largest side: 1 × 20001 and 20001 × 1 are both refused. The folder's
    // expected message stops at the opening quote because the folder's name varies. The animated
    // GIF is taken and stored as 1 × 1.
    const QList<Case> cases = {
        {"cancelled", std::nullopt, ""},
        {"gone", dir.file("gone.png"),
            "warning|This image cannot be used as a watermark|“gone.png” is no longer there"},
        {"a folder", dir.path(), "warning|This image cannot be used as a watermark|“"},
        {"too high", picture(dir, "tall.png", 1, 20001),
            "warning|This image cannot be used as a watermark|“tall.png” is 1 × 20001 pixels"},
        {"damaged", dir.write("damaged.jpg", QByteArray::fromHex("ffd8ffe0") + " not really"),
            "warning|This image cannot be used as a watermark|“damaged.jpg” is damaged or not a picture"},
        {"a vector drawing",
            dir.write("logo.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' "
                "height='64'/></svg>"),
            "warning|This image cannot be used as a watermark|“logo.svg” is damaged or not a picture"},
        {"too wide", picture(dir, "wide.png", 20001, 1),
            "warning|This image cannot be used as a watermark|“wide.png” is 20001 × 1 pixels"},
        {"animated", dir.write("moving.gif", twoFrameGif()),
            "info|Only the first frame is used|The chosen image is animated", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogHost host;
        host.chosenFile = c.file;
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImagePath(keptPath);
            m.setImageWidth(40);
            m.setImageHeight(20);
        });
        // Captured before the click so a refused file can be shown to leave the data untouched.
        const std::optional<QByteArray> keptData = image.mark->imageData();

        QTest::mouseClick(image.cell.btnBrowse(), Qt::LeftButton);

        EXPECT_EQ(host.openDialogs, 1);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(host.alerts.isEmpty());
        } else {
            ASSERT_EQ(host.alerts.size(), 1);
            EXPECT_TRUE(host.alerts.first().startsWith(c.alert)) << host.alerts.first().toStdString();
        }
        if (c.taken) {
            EXPECT_EQ(image.mark->imagePath(), c.file);
            EXPECT_EQ(storedSize(*image.mark), QSize(1, 1));
            // A taken file replaces the kept path and size, so the checks for a refused file are
            // skipped.
            continue;
        }
        EXPECT_EQ(image.mark->imagePath(), keptPath);
        EXPECT_EQ(image.mark->imageData(), keptData);
        EXPECT_EQ(storedSize(*image.mark), QSize(40, 20));
        EXPECT_EQ(shownSize(image.cell), QSize(40, 20));
    }
}

// Width and height as the user types them: within 1 to 20000, the other side following the
// picture's aspect ratio while proportions are kept (and stopping at 20000, the typed side then
// following back), an emptied field restored from the watermark; any edit ends proportional
// sizing.
TEST(ImageWatermarkPanel, SizeFieldsKeepTheRangeAndTheAspectRatio)
{
    struct Case
    {
        const char *name;
        QSize picture;
        bool constrained;
        std::optional<double> storedWidth;
        bool widthField;
        QString typed;
        QSize expected;
    };
    // The picture's aspect gives the other side. 400 × 100 is 4 : 1, so width 200 gives height 50
    // and height 30 gives width 120. For 100 × 10000, width 20000 would need height 2,000,000, so
    // the height stops at 20000 and the width follows back to 200. For 10000 × 10, width 400 gives
    // height 0.4, kept at 1. Typing "200001" stops at "20000" because the last 1 is refused.
    const QList<Case> cases = {
        {"width, kept ratio", {400, 100}, true, 400, true, "200", {200, 50}},
        {"height, kept ratio", {400, 100}, true, 400, false, "30", {120, 30}},
        {"width, free", {400, 100}, false, 400, true, "200", {200, 100}},
        {"other side stops at 20000", {100, 10000}, true, 100, true, "20000", {200, 20000}},
        {"other side never below 1", {10000, 10}, true, 10000, true, "400", {400, 1}},
        {"emptied width takes the stored width", {400, 100}, false, 300.7, true, "", {300, 100}},
        {"emptied width: stored width at most 20000", {400, 100}, false, 90000, true, "", {20000, 100}},
        {"emptied width without a stored width", {400, 100}, false, std::nullopt, true, "", {1, 100}},
        {"beyond 20000 cannot be typed", {400, 100}, false, 400, true, "200001", {20000, 100}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        const QString path =
            picture(dir, QStringLiteral("p%1x%2.png").arg(c.picture.width()).arg(c.picture.height()),
                c.picture.width(), c.picture.height());
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImagePath(path);
            m.setImageWidth(c.storedWidth.value_or(1));
            m.setImageHeight(100);
            m.setConstrainsImageProportions(c.constrained);
            m.setAdjustsSizeProportionallyToImage(true);
        });
        if (!c.storedWidth)
            image.mark->setImageWidth(std::nullopt);

        typeInto(
            c.widthField ? image.cell.textFieldImageWidth() : image.cell.textFieldImageHeight(), c.typed);

        EXPECT_EQ(shownSize(image.cell), c.expected);
        EXPECT_EQ(storedSize(*image.mark), c.expected);
        // Proportional sizing was switched on in prepare, so this shows that any typed size turns
        // it off.
        EXPECT_FALSE(image.mark->adjustsSizeProportionallyToImage());
        EXPECT_FALSE(image.cell.btnSaveWatermarkProportions()->isChecked());
    }
}

// Turning the constrain toggle on makes the shorter side follow the longer one (a tie keeps the
// height); turning it off changes no size. Either way the watermark announces the state.
TEST(ImageWatermarkPanel, TheConstrainToggleRecomputesTheShorterSide)
{
    struct Case
    {
        const char *name;
        QSize shown;
        bool constrainedBefore;
        QSize expected;
    };
    // The picture is 400 × 100, so its ratio is 4. For 400 × 300 the width is the longer side and
    // is kept, giving height 100. For a 300 × 300 tie the height is kept, giving width 1200.
    const QList<Case> cases = {
        {"wider than high keeps the width", {400, 300}, false, {400, 100}},
        {"a tie keeps the height", {300, 300}, false, {1200, 300}},
        {"off leaves the sizes", {300, 300}, true, {300, 300}},
    };
    TempDir dir;
    const QString path = picture(dir, "p.png", 400, 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImagePath(path);
            m.setImageWidth(c.shown.width());
            m.setImageHeight(c.shown.height());
            m.setConstrainsImageProportions(c.constrainedBefore);
        });
        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange)});
        QTest::mouseClick(image.cell.btnConstrainProportions(), Qt::LeftButton);
        EXPECT_EQ(image.mark->constrainsImageProportions(), !c.constrainedBefore);
        EXPECT_EQ(image.cell.btnConstrainProportions()->isChecked(), !c.constrainedBefore);
        EXPECT_EQ(storedSize(*image.mark), c.expected);
        EXPECT_EQ(shownSize(image.cell), c.expected);
        // Only the last entry is checked, since other posts may come before it.
        EXPECT_EQ(log.entries.last(), changed + "constrainProportionsStateChanged");
    }
}

// With the toggle on, the mark keeps the size it had on the photo: the stored size becomes a share
// of the photo's width (landscape, square) or height (portrait). Without a photo it springs back.
TEST(ImageWatermarkPanel, TheProportionalToggleKeepsTheMarksBoxOnThePhoto)
{
    TempDir dir;
    const QString path = picture(dir, "p.png", 400, 100);
    struct Case
    {
        const char *name;
        std::optional<QSizeF> photo;
        bool toWidth;
        double proportion;
    };
    // The shown size is 300 × 75. On a 1600-wide landscape photo it becomes 300/1600 = 0.1875 of
    // the width. On a portrait photo it becomes 75/1600 of the height. Without a photo the toggle
    // springs back off and the proportion still reads 0.5.
    const QList<Case> cases = {
        {"landscape", QSizeF(1600, 1200), true, 300.0 / 1600},
        {"square", QSizeF(1000, 1000), true, 300.0 / 1000},
        {"portrait", QSizeF(1200, 1600), false, 75.0 / 1600},
        {"no photo", std::nullopt, true, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.photoSize = c.photo;
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImagePath(path);
            m.setImageWidth(300);
            m.setImageHeight(75);
        });
        // A 1 × 1 photo stands in when none is set; the mark's computed box on the photo must be
        // the same before and after the click.
        const QSize photo = c.photo.value_or(QSizeF(1, 1)).toSize();
        const std::optional<QSize> before =
            KVImageProcessor::imageMarkSize(*image.mark, photo, QSize(400, 100));

        QTest::mouseClick(image.cell.btnSaveWatermarkProportions(), Qt::LeftButton);

        EXPECT_EQ(image.mark->adjustsSizeProportionallyToImage(), bool(c.photo));
        EXPECT_EQ(image.cell.btnSaveWatermarkProportions()->isChecked(), bool(c.photo));
        EXPECT_EQ(image.mark->isProportionalToWidth(), c.toWidth);
        EXPECT_DOUBLE_EQ(image.mark->sizeProportion(), c.proportion);
        EXPECT_EQ(KVImageProcessor::imageMarkSize(*image.mark, photo, QSize(400, 100)), before);
    }
}

// The watermark as the fields show it, also with sizes no field could have written; the sizes
// follow resizing on the canvas; a watermark whose picture is gone takes the placeholder's size.
TEST(ImageWatermarkPanel, ShowsTheWatermarkClampedAndFollowsTheCanvas)
{
    struct Case
    {
        const char *name;
        double width, height, opacity;
        QSize shown;
        int opacityShown;
    };
    // Sizes are cut off to whole pixels and clamped to 1 to 20000, and NaN or −5 give 1. Opacity
    // is shown in whole percent, cut off: 0.456 gives 45 rather than 46. It is clamped to 0 to
    // 100, so 7 gives 100 and −1 gives 0.
    const QList<Case> cases = {
        {"ordinary", 640.9, 480.2, 0.456, {640, 480}, 45},
        {"zero and too large", 0, 90000, 7, {1, 20000}, 100},
        {"not numbers", std::nan(""), -5, -1, {1, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ImageCell image(host, [&](KVWatermark &m) {
            m.setImageWidth(c.width);
            m.setImageHeight(c.height);
            m.setOpacity(c.opacity);
        });
        EXPECT_EQ(shownSize(image.cell), c.shown);
        EXPECT_EQ(image.cell.sliderOpacity()->value(), c.opacityShown);
        EXPECT_EQ(image.cell.textFieldOpacity()->text(), QString::number(c.opacityShown));
    }

    FakeHost host;
    ImageCell image(host, [](KVWatermark &m) { m.setImagePath(QStringLiteral("/nonexistent/logo.png")); });
    const QPixmap placeholder = KVImages::named(QStringLiteral("wmImagePreview"));
    ASSERT_FALSE(placeholder.isNull());
    // The placeholder's size in device-independent pixels: its pixel size divided by its device
    // pixel ratio.
    const QSize placeholderSize = (QSizeF(placeholder.size()) / placeholder.devicePixelRatio()).toSize();
    EXPECT_EQ(storedSize(*image.mark), placeholderSize);
    EXPECT_EQ(shownSize(image.cell), placeholderSize);

    // Changes made to the watermark after the cell is built reach the fields: 321.6 shows as 321.
    image.mark->setImageWidth(321.6);
    image.mark->setImageHeight(123);
    EXPECT_EQ(shownSize(image.cell), QSize(321, 123));
    image.mark->setAdjustsSizeProportionallyToImage(true);
    EXPECT_TRUE(image.cell.btnSaveWatermarkProportions()->isChecked());
}

// A type change keeps proportional sizing (the picture's share of the photo stays) and is
// announced like every watermark cell's.
TEST(ImageWatermarkPanel, ATypeChangeKeepsProportionalSizing)
{
    FakeHost host;
    ImageCell image(host, [](KVWatermark &m) { m.setAdjustsSizeProportionallyToImage(true); });
    PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
        rawValue(KVNotification::userDidChangeWatermarkType),
        rawValue(KVNotification::bulkSettingsDidChange)});
    // Index 3 selects the script type. setCurrentIndex does not emit activated, so the signal is
    // emitted here as a user's choice would.
    image.cell.popUpBtnWatermarkType()->setCurrentIndex(3);
    Q_EMIT image.cell.popUpBtnWatermarkType()->activated(3);
    EXPECT_EQ(image.mark->type(), KVWatermarkType::script);
    EXPECT_TRUE(image.mark->adjustsSizeProportionallyToImage());
    // The type change is posted first, then the user's type change, then the bulk settings change.
    EXPECT_EQ(log.entries,
        QStringList({changed + "typeChanged", rawValue(KVNotification::userDidChangeWatermarkType) + ":",
            rawValue(KVNotification::bulkSettingsDidChange) + ":"}));
}
