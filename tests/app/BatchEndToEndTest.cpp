// A whole batch as a user runs it: photos taken in from a folder, Start pressed, the output folder
// answered, the real processing of every photo, the success screen, and Done.
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "controls/KVElidedLabel.h"
#include "controls/KVPopUpButton.h"
#include "engine/KVOutputFolder.h"
#include "model/Localizer.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCellView.h"
#include "platform/StringFormat.h"
#include "support/EncodedFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest/QTest>

namespace {

/// A landscape photo of `size`: sky, sun, hills and a little grain, different for each seed.
QImage landscape(QSize size, quint32 seed)
{
    // The seed drives every random choice, so a given seed and size always give the same picture,
    // and the six photos differ.
    QRandomGenerator random(seed);
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sky fades from a blue hue at the top to a warm hue at the bottom, and each hue shifts by
    // 0 to 19 degrees.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(200 + random.bounded(20), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(30 + random.bounded(20), 60, 250));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(250, 220, 120));
    painter.setPen(Qt::NoPen);
    // The sun has a 40-pixel radius and sits a quarter of the way down, somewhere from 20 to 80
    // percent across.
    painter.drawEllipse(QPointF(size.width() * (0.2 + random.bounded(0.6)), size.height() * 0.25), 40, 40);
    // Three hill layers are drawn back to front. Each layer's base line sits 15 percent of the
    // height lower, and its brightness drops by 35.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        hills.moveTo(0, size.height());
        // The step is an eighth of the width. For 1200 wide it is 150, giving nine points from 0
        // to 1200, and each point drops by 0 to 59 pixels.
        for (int x = 0; x <= size.width(); x += size.width() / 8)
            hills.lineTo(x, size.height() * (0.45 + 0.15 * layer) + random.bounded(60));
        hills.lineTo(size.width(), size.height());
        painter.setBrush(QColor::fromHsv(100 + 10 * layer, 120, 150 - 35 * layer));
        painter.drawPath(hills);
    }
    // Painting ends before the grain pass, so the direct pixel writes come after every drawn
    // shape.
    painter.end();
    // One pick per twenty pixels brightens a random pixel by 0 to 19 percent. For 1200 by 800 that
    // is 48,000 picks, some landing on the same pixel.
    for (int i = 0; i < size.width() * size.height() / 20; ++i) {
        const int x = random.bounded(size.width());
        const int y = random.bounded(size.height());
        photo.setPixelColor(x, y, QColor(photo.pixel(x, y)).lighter(100 + random.bounded(20)));
    }
    return photo;
}

/// What an alert showed: its title and its text.
struct ShownAlert
{
    QString title;
    // The informative text, where a refusal's reason appears.
    QString info;
};

/// Clicks `button` from the running event loop, as the user does, with the real message boxes;
/// each box that shows is answered with Return. Returns the boxes shown, once the click is over.
QList<ShownAlert> clickInTheEventLoop(QAbstractButton *button)
{
    QList<ShownAlert> shown;
    // Held as a QPointer, so a deleted box reads as null and a later box at the same address still
    // counts as new.
    QPointer<QMessageBox> answered;
    QTimer watcher;
    // Every 5 ms the watcher checks the active modal widget. Each new visible message box is
    // recorded and closed with Return, which picks its default button.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box != answered) {
            answered = box;
            shown << ShownAlert {box->text(), box->informativeText()};
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    watcher.start(5);
    // The click runs inside exec(), so a box it opens runs a nested loop where the watcher still
    // fires. Once the click returns, the outer loop exits with 0.
    QTimer::singleShot(0, button, [button] {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::exit(0);
    });
    // If the click is still running after 20 seconds, the loop exits with 1 and the expectation
    // below fails.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the click never ended";
    return shown;
}

// Adds only a screenshot helper to the fixture.
class BatchEndToEnd : public AppDelegateFixture
{
protected:
    /// Saves the window's picture under KORVANE_SCREENSHOT_DIR, when that is set.
    void screenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        // With the variable unset or empty, no screenshots are saved.
        if (!folder.isEmpty())
            window().grab().save(QDir(folder).filePath(name));
    }
};

} // namespace

TEST_F(BatchEndToEnd, PhotosFromAFolderAreWatermarkedAndResized)
{
    ScriptedAlertRunner alerts;
    const QString trip = dir.file(QStringLiteral("photos/trip"));
    QStringList names;
    // IMG_101 to IMG_104 sit at the top of trip, then day2/IMG_105.JPG and day3/night/IMG_106.JPG,
    // the last two with upper-case extensions.
    for (int i = 1; i <= 6; ++i) {
        const QString name = i <= 4 ? QStringLiteral("IMG_%1.jpg").arg(100 + i)
            : i == 5                ? QStringLiteral("day2/IMG_%1.JPG").arg(100 + i)
                                    : QStringLiteral("day3/night/IMG_%1.JPG").arg(100 + i);
        QDir().mkpath(QFileInfo(trip + "/" + name).absolutePath());
        // Each photo is 1200 by 800, seeded by its number and saved as JPEG at quality 88.
        ASSERT_TRUE(landscape(QSize(1200, 800), i).save(trip + "/" + name, "JPEG", 88));
        names << name;
    }
    // A .jpg that is not an image and a text file, which test which files are taken in and which
    // fail.
    dir.write(QStringLiteral("photos/trip/broken.jpg"), "not a photo at all");
    dir.write(QStringLiteral("photos/trip/notes.txt"), "list of places");
    const QString output = dir.file(QStringLiteral("chosen"));
    QDir().mkpath(output);
    delegate->setFolderChooser([output](const QString &) -> std::optional<QString> { return output; });

    window().resize(1000, 680);
    window().show();
    delegate->applicationDidFinishLaunching();
    delegate->openFiles({trip});
    // Seven paths are taken in, the six photos plus broken.jpg, while notes.txt is left out.
    ASSERT_EQ(delegate->pathsToProcess().size(), 7);
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->btnStart()->isEnabled()); // nothing would change the photos yet

    // A text watermark plus a resize to 600 wide gives the batch work. Start's state is recomputed
    // by hand because the settings were changed directly.
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setText(QStringLiteral("© Korvane"));
    delegate->settings().watermarks = {watermark};
    delegate->settings().resizeSettings.setIsResizeEnabled(true);
    delegate->settings().resizeSettings.width = 600;
    delegate->updateStartButtonState();
    ASSERT_TRUE(editor->btnStart()->isEnabled());
    screenshot(QStringLiteral("editor.png"));

    // The view switches to processing at once, while the batch itself runs later, so the test
    // waits up to two minutes for it to end.
    QTest::mouseClick(editor->btnStart(), Qt::LeftButton);
    ASSERT_EQ(window().currentViewTag(), KVViewTag::processing);
    screenshot(QStringLiteral("processing.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->isProcessing(); }, 120000));

    EXPECT_EQ(window().currentViewTag(), KVViewTag::success);
    KVSuccessViewController *success = window().successVC();
    // Six photos succeeded. broken.jpg is reported in a single skipped-file alert and stays as the
    // only path left to process.
    EXPECT_EQ(success->lblInfo()->text(), QStringLiteral("6 photos processed"));
    EXPECT_EQ(success->lblOutputFolderName()->text(), QStringLiteral("chosen"));
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title,
        Localizer::localizedStringForKey(QStringLiteral("alert.oneSkippedFile.title")));
    EXPECT_EQ(delegate->pathsToProcess(), QStringList {trip + "/broken.jpg"});
    screenshot(QStringLiteral("success.png"));

    // The output mirrors the added folder; every photo is a JPEG 600 pixels wide.
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Output keeps the path below the added folder, e.g. chosen/trip/day2/IMG_105.JPG.
        QImageReader reader(output + "/trip/" + name);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        // A width of 600 keeps the 3:2 shape, since 1200 by 800 scaled by 0.5 gives 600 by 400.
        EXPECT_EQ(reader.size(), QSize(600, 400));
    }
    // Nothing else was written but the marks of the folders photos went into; "day3" was only
    // passed on the way to "day3/night".
    QStringList written;
    // Hidden files are listed too, so the folder marks are counted.
    QDirIterator it(output, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    const QString mark = QLatin1String(KVOutputFolder::markName);
    // Nine files in all: six photos and three marks, one in each folder that received a photo.
    EXPECT_EQ(written.size(), 9) << written.join(u' ').toStdString();
    EXPECT_TRUE(written.contains(output + "/trip/" + mark));
    EXPECT_TRUE(written.contains(output + "/trip/day2/" + mark));
    EXPECT_TRUE(written.contains(output + "/trip/day3/night/" + mark));
    EXPECT_FALSE(written.contains(output + "/trip/day3/" + mark));
    // When screenshots are kept, one output photo is copied beside them.
    if (const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        QFile::copy(output + "/trip/" + names.first(), QDir(folder).filePath(QStringLiteral("output.jpg")));

    // Done returns to the editor, and the first row is selected again once the view settles.
    QTest::mouseClick(success->btnDone(), Qt::LeftButton);
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor->selectedIndex() == 0; }));
}

// A preset's image watermark whose stored picture cannot be decoded shows the stand-in on the
// canvas, and Start says why the batch cannot run instead of writing photos without the mark.
TEST_F(BatchEndToEnd, AWatermarkPictureThatCannotBeDecodedStopsTheBatchWithItsReason)
{
    ScriptedAlertRunner alerts;
    const QString photo = dir.file(QStringLiteral("photos/IMG_1.jpg"));
    QDir().mkpath(dir.file(QStringLiteral("photos")));
    ASSERT_TRUE(landscape(QSize(600, 400), 1).save(photo, "JPEG", 88));
    bool folderAsked = false;
    // The chooser records that it was asked and cancels, and the test expects it never to be
    // called.
    delegate->setFolderChooser([&](const QString &) -> std::optional<QString> {
        folderAsked = true;
        return std::nullopt;
    });
    window().resize(1000, 680);
    window().show();
    delegate->applicationDidFinishLaunching();
    delegate->openFiles({photo});
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    ASSERT_TRUE(editor);

    // An image watermark whose file path does not exist and whose stored data is a PNG cut short,
    // so the picture can come only from data that fails to decode.
    auto logo = std::make_shared<KVWatermark>();
    logo->setType(KVWatermarkType::image);
    logo->setImagePath(dir.file(QStringLiteral("gone/logo.png")));
    logo->setImageData(fixtures::pngCutShort({120, 60}));
    logo->setImageWidth(120);
    logo->setImageHeight(60);
    delegate->settings().watermarks = {logo};
    // Start is still enabled after the preset is shown, so the refusal has to come from the click.
    editor->showAppliedPreset();
    delegate->updateStartButtonState();
    ASSERT_TRUE(editor->btnStart()->isEnabled());

    QTest::mouseClick(editor->btnStart(), Qt::LeftButton);
    // The click leaves the editor showing, starts nothing and asks for no folder. Its single alert
    // names the decoding failure in its text.
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_FALSE(folderAsked);
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title,
        Localizer::localizedStringForKey(QStringLiteral("alert.batchCannotStart.title")));
    EXPECT_TRUE(alerts.requests[0].info.contains(QStringLiteral("damaged or cut short")))
        << alerts.requests[0].info.toStdString();
}

// A setting switched on but left incomplete would give photos reported as done without it. Start
// refuses it with its reason before a folder is asked for, and nothing is written.
TEST_F(BatchEndToEnd, SettingsLeftIncompleteAreRefusedAtStart)
{
    struct Case
    {
        const char *name;
        /// What the user does in the editor after switching the watermark on.
        std::function<void(KVMainEditorViewController &)> leaveIncomplete;
        const char *reasonKey;
    };
    const Case cases[] = {
        {"resize without a width",
            [](KVMainEditorViewController &editor) {
                // Resize is ticked while the width stays unset.
                QTest::mouseClick(editor.checkBoxResize(), Qt::LeftButton);
            },
            "alert.batchCannotStart.resizeWidthMissing"},
        {"an image watermark without a picture",
            [](KVMainEditorViewController &editor) {
                // The first row of the options table is the watermark's cell.
                auto *cell = dynamic_cast<KVWatermarkCellView *>(editor.tableViewOptions()->viewAtRow(0));
                ASSERT_TRUE(cell);
                auto *types = cell->popUpBtnWatermarkType();
                // The image type is chosen through the pop-up, and activated is emitted by hand,
                // as a user's choice would emit it.
                types->setCurrentIndex(int(rawValue(KVWatermarkType::image)));
                Q_EMIT types->activated(types->currentIndex());
                // Rename is ticked as well, and the expected reason is still the missing picture.
                QTest::mouseClick(editor.checkBoxRename(), Qt::LeftButton);
            },
            "alert.batchCannotStart.pictureNotChosen"},
    };
    const QString photo = dir.file(QStringLiteral("photos/IMG_1.jpg"));
    QDir().mkpath(dir.file(QStringLiteral("photos")));
    ASSERT_TRUE(landscape(QSize(600, 400), 1).save(photo, "JPEG", 88));
    const QString output = dir.file(QStringLiteral("chosen"));
    QDir().mkpath(output);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the delegate, so it starts with fresh settings and a fresh window.
        makeDelegate();
        bool folderAsked = false;
        delegate->setFolderChooser([&](const QString &) -> std::optional<QString> {
            folderAsked = true;
            return output;
        });
        window().resize(1000, 680);
        window().show();
        {
            // Alerts during the launch go to this scripted runner, which is gone before Start, so
            // Start's alert shows as a real message box.
            ScriptedAlertRunner launchQuestions;
            delegate->applicationDidFinishLaunching();
        }
        delegate->openFiles({photo});
        KVMainEditorViewController *editor = delegate->mainEditorVC();
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->checkBoxWatermark(), Qt::LeftButton);
        c.leaveIncomplete(*editor);
        // Start must still be enabled, so the refusal comes from the click rather than from a
        // disabled button.
        ASSERT_TRUE(editor->btnStart()->isEnabled());
        screenshot(QStringLiteral("refused-%1.png").arg(c.name));

        // Start is clicked inside the real event loop, and each message box is answered with
        // Return.
        const QList<ShownAlert> shown = clickInTheEventLoop(editor->btnStart());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(
            shown[0].title, Localizer::localizedStringForKey(QStringLiteral("alert.batchCannotStart.title")));
        // The reason is the localized text for the case's key, formatted with no arguments.
        EXPECT_EQ(shown[0].info,
            platform::formatString(Localizer::localizedStringForKey(QString::fromLatin1(c.reasonKey)), {}));
        EXPECT_FALSE(folderAsked);
        EXPECT_FALSE(delegate->isProcessing());
        EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
        // The output folder is still empty, hidden entries included.
        EXPECT_TRUE(QDir(output).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}
