/*
 * Tests KVPreviewRefresh, which turns a KVPreviewRequest into a KVPreviewState and a picture on a
 * KVPreviewView canvas, and KVPreviewLoader, which decodes photos in the background. The Refresh
 * helper owns a canvas, a request and a refresh whose request callback reads the live request
 * field. A test edits that request and calls show, which runs a refresh and waits until the state
 * is no longer loading. The cases cover a turned photo, a name that is not UTF-8, failure panels,
 * the size limit, path shortening, superseded loads, debounced rebuilds that wait for a drag, and
 * an embedded HEIC preview replaced while a drag is running.
 */
#include "CanvasFixture.h"

#include "editor/KVPreviewLoader.h"
#include "editor/KVPreviewRefresh.h"
#include "model/Localizer.h"
#include "platform/NativePaths.h"

#include "support/EncodedFixtures.h"
#include "support/HeicFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace editortest;
using Kind = KVPreviewState::Kind;

namespace {

// Declaration order matters: canvas and request are built before refresh, which takes a pointer to
// the canvas and a callback that reads request.
struct Refresh
{
    Refresh()
    {
        // The 400 × 340 size sets the frame that the first test expects the picture to be decoded
        // at.
        canvas.resize(400, 340);
        canvas.showPlaceholder(false);
    }

    // Runs a refresh at once and waits for its outcome.
    KVPreviewState show(const std::optional<QString> &path)
    {
        request.path = path;
        refresh.changePreview();
        // The returned state is whatever the refresh holds once the wait ends, so every test sees
        // a finished outcome and never the loading state.
        testsupport::waitUntil([&] { return refresh.state().kind != Kind::loading; });
        return refresh.state();
    }

    KVPreviewView canvas;
    // Starts with no photo. Judging by the first test's "3 of 10" window title, the 2 is shown one
    // higher and the 10 is the count.
    KVPreviewRequest request {std::nullopt, 2, 10};
    // The callback reads request each time the refresh asks for it, so an edit to request takes
    // effect at the next changePreview.
    KVPreviewRefresh refresh {&canvas, [this] { return request; }};
};

} // namespace

TEST(PreviewRefresh, ShowsThePhotoUprightAtTheCanvasResolutionWithItsFullSize)
{
    testsupport::TempDir dir;
    const QString path =
        fixtures::write(fixtures::uniform(3000, 2000, {200, 30, 30}), dir.file("turned.jpg"));
    // EXIF orientation 6 is a quarter turn, so the 3000 × 2000 pixels are shown upright as 2000 ×
    // 3000, which is the size named in imageInfo.
    fixtures::writeExif(path, {}, 6);
    Refresh refresh;
    const KVPreviewState state = refresh.show(path);
    EXPECT_EQ(state.kind, Kind::photo);
    EXPECT_EQ(state.imageInfo, QStringLiteral("turned.jpg (2000 x 3000)"));
    // The request's 2 and 10 give "3 of 10".
    EXPECT_EQ(state.windowTitle, QStringLiteral("Korvane \u2014 3 of 10"));
    EXPECT_EQ(refresh.canvas.backgroundImageSize(), QSizeF(2000, 3000));
    EXPECT_EQ(refresh.canvas.backgroundImagePath(), path);
    // Decoded at the size of its frame on the 400 × 340 canvas, not at 6 megapixels.
    EXPECT_EQ(refresh.canvas.backgroundImage().size(), refresh.canvas.backgroundRect().size().toSize());
    EXPECT_FALSE(refresh.canvas.isBackgroundImageMissing());

    // The batch's resize applies to the geometry; the picture, shown in the same frame, is the
    // one decoded before.
    const qint64 decoded = refresh.canvas.backgroundImage().cacheKey();
    // Resizing the upright 2000 × 3000 photo to a width of 500 keeps its proportions: 3000 × 500 /
    // 2000 = 750, hence 500 × 750.
    refresh.request.resizeSettings.setIsResizeEnabled(true);
    refresh.request.resizeSettings.width = 500;
    refresh.show(path);
    EXPECT_EQ(refresh.canvas.backgroundImageSize(), QSizeF(500, 750));
    // An unchanged cache key shows the resize only rescaled the geometry and did not decode the
    // photo again.
    EXPECT_EQ(refresh.canvas.backgroundImage().cacheKey(), decoded);

    // A width of 0 from a preset is named as it stands, as the batch start names it when it
    // refuses it; the canvas keeps a photo of one pixel.
    refresh.request.resizeSettings.width = 0;
    EXPECT_EQ(refresh.show(path).imageInfo, QStringLiteral("turned.jpg (0 x 0)"));
    EXPECT_EQ(refresh.canvas.backgroundImageSize(), QSizeF(1, 1));
}

// A photo whose name is not UTF-8 is shown like any other, its name in a readable form.
TEST(PreviewRefresh, APhotoWhoseNameIsNotUtf8IsShownWithAReadableName)
{
    testsupport::TempDir dir;
    const QString written = fixtures::write(fixtures::uniform(30, 20, {200, 30, 30}), dir.file("a.jpg"));
    // Builds the path as raw native bytes containing a byte that is not valid UTF-8, then moves
    // the written photo there.
    const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xE9.jpg";
    ASSERT_TRUE(testsupport::moveToNativePath(written, native));
    Refresh refresh;
    const KVPreviewState state = refresh.show(platform::NativePaths::fromNative(native));
    EXPECT_EQ(state.kind, Kind::photo);
    // The byte that cannot be decoded appears as U+FFFD in the shown name.
    EXPECT_EQ(state.imageInfo, QStringLiteral("caf\uFFFD.jpg (30 x 20)"));
}

TEST(PreviewRefresh, FailurePanelsForMissingAndUnreadablePhotos)
{
    testsupport::TempDir dir;
    // Sixteen bytes that no decoder can read as a picture, unlike the missing file, which does not
    // exist at all.
    const QString damaged =
        dir.write(QStringLiteral("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
    const QString missing = dir.file(QStringLiteral("gone-with-a-long-name.jpg"));
    Refresh refresh;

    const KVPreviewState gone = refresh.show(missing);
    EXPECT_EQ(gone.kind, Kind::missingFile);
    EXPECT_FALSE(gone.panelTitle.isEmpty());
    EXPECT_TRUE(gone.panelInfo.contains(KVPreviewRefresh::shortenedPath(missing, 25)));
    EXPECT_TRUE(gone.panelInfoToolTip.contains(missing));
    // Only the missing-file panel offers deletion, and imageInfo falls back to the bare file name
    // because no size is known.
    EXPECT_TRUE(gone.showsDeleteButton);
    EXPECT_EQ(gone.imageInfo, QStringLiteral("gone-with-a-long-name.jpg"));
    EXPECT_TRUE(refresh.canvas.isBackgroundImageMissing());

    const KVPreviewState unreadable = refresh.show(damaged);
    EXPECT_EQ(unreadable.kind, Kind::unsupportedFormat);
    EXPECT_TRUE(unreadable.panelInfo.contains(KVPreviewRefresh::shortenedPath(damaged, 45)));
    EXPECT_TRUE(refresh.canvas.isBackgroundImageMissing());

    // With no path, the state has no panel title, the window title has no position, and the canvas
    // shows its template background rather than a missing image.
    const KVPreviewState none = refresh.show(std::nullopt);
    EXPECT_EQ(none.kind, Kind::noPhoto);
    EXPECT_TRUE(none.panelTitle.isEmpty());
    EXPECT_EQ(none.windowTitle, QStringLiteral("Korvane"));
    EXPECT_TRUE(refresh.canvas.isBackgroundImageTemplate());
    EXPECT_FALSE(refresh.canvas.isBackgroundImageMissing());
}

// A photo beyond the size limit is told by its own size against the limit, whatever the resize;
// the resize's message is for a photo that only the resize makes too large.
TEST(PreviewRefresh, TooLargeAfterResizingIsToldApart)
{
    testsupport::TempDir dir;
    const QString small = fixtures::write(fixtures::uniform(40, 20, {10, 10, 10}), dir.file("small.png"));
    // Its header claims the size; it holds no pixels, which the limit never gets to.
    const QString huge = dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({20000, 20000}));
    const struct
    {
        const char *name;
        QString path;
        std::optional<int> percentage; // none: resize off
        Kind kind;
        QStringList says;
    } cases[] = {
        {"the photo, resize off", huge, std::nullopt, Kind::photoTooLarge, {"20000 × 20000", "268"}},
        {"the photo, resized smaller", huge, 10, Kind::photoTooLarge, {"20000 × 20000", "268"}},
        {"only the resize", small, 100000, Kind::tooLarge, {text("someValuesTooLarge.info")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Refresh for each case, so no state carries over from the previous case.
        Refresh refresh;
        refresh.request.resizeSettings.setIsResizeEnabled(c.percentage.has_value());
        refresh.request.resizeSettings.resizeType = KVResizeType::percentage;
        // With resize off, the percentage is still set, to 100, so every case fills the same
        // fields.
        refresh.request.resizeSettings.percentage = c.percentage.value_or(100);
        const KVPreviewState state = refresh.show(c.path);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_TRUE(state.isFailure());
        EXPECT_EQ(state.panelTitle, text("someValuesTooLarge.title"));
        for (const QString &part : c.says)
            EXPECT_TRUE(state.panelInfo.contains(part)) << state.panelInfo.toStdString();
        // Neither size failure offers deletion, since the file itself is present.
        EXPECT_FALSE(state.showsDeleteButton);
        EXPECT_TRUE(refresh.canvas.isBackgroundImageMissing());
    }
}

TEST(PreviewRefresh, ShortenedPathsKeepBothEnds)
{
    // A path shorter than the limit is returned unchanged.
    EXPECT_EQ(KVPreviewRefresh::shortenedPath(QString(24, 'a'), 25), QString(24, 'a'));
    // The 37-character path keeps 11 characters from each end around "...", which makes 25 in
    // total.
    EXPECT_EQ(KVPreviewRefresh::shortenedPath(QStringLiteral("/home/photographer/shoot/IMG_0001.jpg"), 25),
        QStringLiteral("/home/photo...MG_0001.jpg"));
    // Characters, not UTF-16 units: a flag is one character.
    const QString flags = QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(30);
    // Thirty flags become 11 + "..." + 11, which is 25 characters, although each flag takes four
    // UTF-16 units.
    EXPECT_EQ(KVPreviewRefresh::shortenedPath(flags, 25),
        QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(11) + QStringLiteral("...")
            + QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(11));
}

TEST(PreviewRefresh, LatestRequestWins)
{
    testsupport::TempDir dir;
    QStringList paths;
    // Widths of 1600 to 1604 let the delivered pixel size identify which photo arrived.
    for (int i = 0; i < 5; ++i)
        paths.append(fixtures::write(fixtures::uniform(1600 + i, 1200, {double(i * 40), 0, 0}),
            dir.file(QStringLiteral("p%1.jpg").arg(i))));
    KVPreviewLoader loader;
    QList<KVPreviewLoader::Result> delivered;
    QObject::connect(&loader, &KVPreviewLoader::loaded,
        [&](const KVPreviewLoader::Result &result) { delivered.append(result); });
    quint64 last = 0;
    for (const QString &path : paths)
        last = loader.load({path, std::nullopt, QSize(400, 300), 1.0});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !delivered.isEmpty() && delivered.last().generation == last; }));
    // The extra wait gives any superseded result time to arrive, so that the single delivery
    // checked next cannot be a fluke.
    QTest::qWait(100);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().path, paths.last());
    // 1604 × 1200 is p4, the last one queued.
    EXPECT_EQ(delivered.first().pixelSize, QSize(1604, 1200));
}

TEST(PreviewRefresh, SettingsChangesRebuildOnceAndWaitForADrag)
{
    testsupport::TempDir dir;
    const QString path = fixtures::write(fixtures::uniform(1200, 900, {90, 90, 90}), dir.file("photo.png"));
    Refresh refresh;
    refresh.show(path);
    // A graphic to drag later. Its centre is where the mouse presses.
    refresh.canvas.addGraphicFor(textMark(), 0, true);
    int rebuilds = 0;
    QObject::connect(&refresh.refresh, &KVPreviewRefresh::stateChanged, [&] { ++rebuilds; });

    // Ten requests in quick succession, with events processed between them, must collapse into one
    // rebuild after the debounce delay.
    for (int i = 0; i < 10; ++i) {
        refresh.refresh.changePreviewImageIfNeeded();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return rebuilds == 1; }, 3000));
    EXPECT_FALSE(refresh.refresh.isRebuildPending()); // the burst cost one rebuild, and no more will come
    EXPECT_EQ(rebuilds, 1);

    // A drag is running when the delay ends: the rebuild waits for the mouse-up.
    const QPointF centre = refresh.canvas.graphicAt(0)->bounds().center();
    mouse(refresh.canvas, QEvent::MouseButtonPress, centre);
    mouse(refresh.canvas, QEvent::MouseMove, centre + QPointF(10, 0));
    refresh.refresh.changePreviewImageIfNeeded();
    // Waits past the debounce delay with the button still held, so the rebuild stays pending
    // rather than running during the drag.
    QTest::qWait(KVPreviewRefresh::debounceMilliseconds + 300);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(refresh.refresh.isRebuildPending());
    mouse(refresh.canvas, QEvent::MouseButtonRelease, centre + QPointF(10, 0));
    // Releasing the mouse runs the pending rebuild, which is the second one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return rebuilds == 2; }, 3000));
}

TEST(PreviewRefresh, EmbeddedPreviewFirstThenTheFullPictureInPlace)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("camera.heic"));
    // The fixture returns false when no HEVC encoder is available, and the test then skips.
    if (!fixtures::writeHeicWithPreview(fixtures::uniform(960, 720, {40, 160, 40}), path, 120))
        GTEST_SKIP() << "no HEVC encoder";
    Refresh refresh;
    refresh.canvas.addGraphicFor(textMark(), 0, true);
    QList<KVPreviewState> states;
    qint64 previewKey = 0;
    QRectF dragged;
    // The first, provisional state starts a drag from inside the handler, so the full picture is
    // sure to arrive while the button is held.
    QObject::connect(&refresh.refresh, &KVPreviewRefresh::stateChanged, [&](const KVPreviewState &state) {
        states.append(state);
        if (!state.provisional)
            return;
        // The user starts dragging the text over the preview before the full picture is in.
        previewKey = refresh.canvas.backgroundImage().cacheKey();
        const QPointF centre = refresh.canvas.graphicAt(0)->bounds().center();
        mouse(refresh.canvas, QEvent::MouseButtonPress, centre);
        mouse(refresh.canvas, QEvent::MouseMove, centre + QPointF(12, 0));
        dragged = refresh.canvas.graphicAt(0)->bounds();
    });
    refresh.request.path = path;
    refresh.refresh.changePreview();
    // Two states are expected: the provisional one from the embedded preview, then the final one
    // from the full decode.
    ASSERT_TRUE(testsupport::waitUntil([&] { return states.size() == 2; }, 20000));

    EXPECT_TRUE(states[0].provisional);
    EXPECT_FALSE(states[1].provisional);
    for (const KVPreviewState &state : states) {
        EXPECT_EQ(state.kind, Kind::photo);
        // Both states already carry the full 960 × 720 size, even the one showing only the
        // preview.
        EXPECT_EQ(state.imageInfo, QStringLiteral("camera.heic (960 x 720)"));
    }
    // The full picture came in under the running drag: nothing moved, the drag goes on.
    EXPECT_TRUE(refresh.canvas.isInteracting());
    EXPECT_EQ(refresh.canvas.graphicAt(0)->bounds(), dragged);
    EXPECT_NE(refresh.canvas.backgroundImage().cacheKey(), previewKey);
    EXPECT_EQ(refresh.canvas.backgroundImage().size(), refresh.canvas.backgroundRect().size().toSize());
    EXPECT_EQ(refresh.canvas.backgroundImageSize(), QSizeF(960, 720));
    mouse(refresh.canvas, QEvent::MouseButtonRelease, dragged.center());
    EXPECT_FALSE(refresh.canvas.isInteracting());
}
