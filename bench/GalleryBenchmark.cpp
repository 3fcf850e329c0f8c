// Gallery benchmark: fills the editor's thumbnail strip with many generated photos in a real
// window and reports how long the main thread was ever blocked, how soon the visible thumbnails
// of large photos appear, and how much memory the thumbnail cache holds.
//
//   bench_gallery [--counts 1000,10000] [--large 4] [--folder DIR] [--screenshot FILE]
//
// Photos are generated once into the folder (default: $TMPDIR/korvane-gallery-bench) and reused.

#include "app/KVEditorHost.h"
#include "app/KVMainEditorViewController.h"
#include "bench/StallMonitor.h"
#include "controls/KVFadingScrollView.h"
#include "gallery/BCCollectionViewTCX.h"
#include "gallery/KVThumbnailCache.h"
#include "gallery/KVThumbnailQueue.h"
#include "gallery/KVThumbnailViewController.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Gives the editor the photo list and settings it reads; the open panel, processing and
// file-viewer requests do nothing. pathsToProcess() returns the member by reference, so run()
// assigns paths before reloading the gallery to decide what the strip shows.
class BenchHost : public KVEditorHost
{
public:
    QStringList paths;
    KVSettings shared;
    QStringList &pathsToProcess() override { return paths; }
    KVSettings &settings() override { return shared; }
    void showOpenPanel() override { }
    void startProcessing() override { }
    void selectFileInFileViewer(const QString &) override { }
};

// Index 3 gives a 240 × 360 portrait and index 5 a landscape tagged with orientation 6. Only the
// tag is set and the pixels are not turned. The hue steps by 37°, so index 10 gets (370 mod 360) =
// 10°.
bool generateSmall(const QString &path, int index)
{
    // Small camera-like photos of a few shapes and colours; every seventh one is portrait, every
    // eleventh stored sideways with an orientation tag.
    const bool portrait = index % 7 == 3;
    const int width = portrait ? 240 : 360, height = portrait ? 360 : 240;
    const double hue = double((index * 37) % 360);
    try {
        vips::VImage xy = vips::VImage::xyz(width, height);
        // The Lab colour runs from L 30 at the top to about 90 at the bottom. Its a/b vector runs
        // from −40 to +40 across the width and is turned by the hue, where dividing by 57.3
        // converts degrees to radians.
        vips::VImage l = (xy[1] * (60.0 / height) + 30);
        vips::VImage a = (xy[0] * (80.0 / width) - 40) * std::cos(hue / 57.3);
        vips::VImage b = (xy[0] * (80.0 / width) - 40) * std::sin(hue / 57.3) + 20;
        // The copy tags the bands as Lab so that colourspace() converts from Lab to sRGB.
        vips::VImage lab = vips::VImage::bandjoin({l, a, b}).copy(
            vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_LAB));
        vips::VImage rgb = lab.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
        if (index % 11 == 5) {
            // The copy gives a new image header, so setting the orientation does not change the
            // image the pipeline was built from.
            rgb = rgb.copy();
            rgb.set("orientation", 6);
        }
        rgb.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 85));
        return true;
    } catch (const vips::VError &) {
        return false;
    }
}

// For index 0 the base runs from 0 at the top left to about 240 at the bottom right, and blue runs
// the other way at 0.7 of the inverse. One noise image with sigma 18 is added to all three bands.
// Higher indices raise the base by 10 each.
bool generateLarge(const QString &path, int index)
{
    // 6000 x 4000 with fine noise over a gradient, so that it compresses like a photo.
    try {
        vips::VImage xy = vips::VImage::xyz(6000, 4000);
        vips::VImage base = xy[0] * (200.0 / 6000) + xy[1] * (40.0 / 4000) + index * 10;
        vips::VImage noise = vips::VImage::gaussnoise(6000, 4000, vips::VImage::option()->set("sigma", 18.0));
        vips::VImage r = base + noise;
        vips::VImage g = base * 0.8 + noise;
        vips::VImage b = (255 - base) * 0.7 + noise;
        vips::VImage rgb = vips::VImage::bandjoin({r, g, b})
                               .cast(VIPS_FORMAT_UCHAR)
                               .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rgb.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
        return true;
    } catch (const vips::VError &) {
        return false;
    }
}

// Large photos come first, so the first largeCount paths are the 24 MP ones; main() and run() rely
// on this order. An existing file is reused by name alone. Any failed write returns an empty list,
// which main() reports.
QStringList ensurePhotos(const QString &folder, int smallCount, int largeCount)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < largeCount; ++i) {
        const QString path = QStringLiteral("%1/large-%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path) && !generateLarge(path, i))
            return {};
        paths.append(path);
    }
    for (int i = 0; i < smallCount; ++i) {
        const QString path = QStringLiteral("%1/small-%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path) && !generateSmall(path, i))
            return {};
        paths.append(path);
    }
    return paths;
}

// Checks the condition before each pass, so a condition already true returns at once. Otherwise it
// processes events for up to 5 ms, sleeps 200 µs and tries again until timeoutMs has passed since
// the call, then returns false.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// True when every item on screen shows its finished thumbnail.
bool visibleThumbnailsShown(
    KVMainEditorViewController &editor, const QStringList &paths, qint64 from, qint64 to)
{
    auto *grid = editor.thumbnailCollectionView();
    const IndexRange visible = grid->rangeOfVisibleItems();
    if (visible.length == 0)
        return false;
    // Narrows [from, to) to the visible items. When the range lies off screen the loop runs zero
    // times and the result is true. For example, with items 12 to 20 visible, asking for 0 to 4
    // gives from 12 and to 4.
    from = std::max(from, visible.location);
    to = std::min(to, visible.end());
    for (qint64 i = from; i < to; ++i) {
        // An item counts as unfinished when its view controller does not exist yet, its path is
        // not in the cache, or its image is null or the shared placeholder. The placeholder is
        // recognised by cacheKey().
        auto *item = qobject_cast<KVThumbnailViewController *>(grid->viewControllerForItemAtIndex(i));
        if (!item || !editor.thumbnailCache()->contains(paths.at(i)))
            return false;
        const QImage shown = item->imageView()->image();
        if (shown.isNull()
            || shown.cacheKey() == KVMainEditorViewController::photoPlaceholderImage().cacheKey())
            return false;
    }
    return true;
}

// Runs one measurement for count small photos in a 1000 × 300 window. The phases are: the reload
// call itself, the large thumbnails, all visible thumbnails, a jump to the middle, and a scroll
// through the whole strip. Each phase restarts the clock and the stall monitor.
void run(const QStringList &allPaths, int count, int largeCount, const QString &screenshot)
{
    BenchHost host;
    QWidget window;
    window.resize(1000, 300);
    auto *editor = new KVMainEditorViewController(&host, &window);
    editor->setGeometry(window.rect());
    window.show();
    // The result is ignored, so the run goes on after 2 s even if the window never showed.
    waitFor([&] { return window.isVisible(); }, 2000);
    QCoreApplication::processEvents();

    // The first largeCount + count paths: the large photos, then a prefix of the small ones.
    const QStringList paths = allPaths.mid(0, largeCount + count);
    host.paths = paths;
    StallMonitor stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    editor->reloadGalleryWithIndexOfItemToSelect(-1);
    // Only the time spent inside the reload call. largeMs and visibleMs below are measured from
    // the same start, so they include it.
    const double reloadCallMs = double(clock.nsecsElapsed()) / 1e6;

    const bool largeShown =
        waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, largeCount); }, 20000);
    const double largeMs = double(clock.nsecsElapsed()) / 1e6;
    const bool allShown =
        waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, paths.size()); }, 20000);
    const double visibleMs = double(clock.nsecsElapsed()) / 1e6;
    const double loadStallMs = stalls.longestMs();

    if (!screenshot.isEmpty()) {
        // The strip as it first appears, then with a photo further along selected, so that both
        // edges fade and the selection's neighbours show their trimmed edges.
        auto save = [&](const QString &suffix) {
            QCoreApplication::processEvents();
            const QFileInfo file(screenshot);
            const QString name = file.completeBaseName() + suffix + QStringLiteral(".png");
            // For a screenshot path of /tmp/strip.png this writes /tmp/strip.png and the whole
            // screen as /tmp/screen-strip.png, then strip-selected.png and
            // screen-strip-selected.png.
            window.grab().save(file.path() + QLatin1Char('/') + name);
            if (QScreen *screen = window.screen())
                screen->grabWindow(0).save(file.path() + QStringLiteral("/screen-") + name);
        };
        save(QString());
        // Selects item 30, or the last item when there are fewer than 31 photos.
        editor->reloadGalleryWithIndexOfItemToSelect(std::min<qint64>(30, paths.size() - 1));
        waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, paths.size()); }, 5000);
        // The condition is never true, so this only keeps processing events for 100 ms before the
        // second screenshot.
        waitFor([] { return false; }, 100);
        save(QStringLiteral("-selected"));
    }

    // Jump to the middle of the strip: the photos passed over are not waited for.
    auto *bar = editor->galleryScrollView()->horizontalScrollBar();
    stalls.start();
    clock.restart();
    // Half the scroll range is reached in one step, so the photos between the start and the middle
    // are never made visible.
    bar->setValue(bar->maximum() / 2);
    const bool jumpShown =
        waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, paths.size()); }, 20000);
    const double jumpMs = double(clock.nsecsElapsed()) / 1e6;
    // Returns to the start and waits, so the scroll phase begins from a loaded first screen.
    bar->setValue(0);
    waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, paths.size()); }, 5000);

    // Scroll through the whole strip a screen at a time, letting each screen's thumbnails load.
    stalls.start();
    clock.restart();
    int screens = 0, unfinished = 0;
    while (true) {
        // Steps one viewport width, capped at the maximum. With a maximum of 5000 and a viewport
        // of 1000, the values are 1000, 2000, … 5000: five screens, and the loop ends when next
        // equals the current value.
        const int next =
            std::min(bar->maximum(), bar->value() + editor->galleryScrollView()->viewport()->width());
        if (next == bar->value())
            break;
        bar->setValue(next);
        ++screens;
        if (!waitFor([&] { return visibleThumbnailsShown(*editor, paths, 0, paths.size()); }, 5000))
            ++unfinished;
    }
    const double scrollSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double scrollStallMs = stalls.longestMs();
    auto cache = editor->thumbnailCache();

    std::printf("photos: %d small + %d of 24 MP\n", count, largeCount);
    std::printf("  reload call on the main thread:               %8.1f ms\n", reloadCallMs);
    std::printf("  visible 24 MP thumbnails shown after:          %8.1f ms%s\n", largeMs,
        largeShown ? "" : " (timed out)");
    std::printf("  all visible thumbnails shown after:            %8.1f ms%s\n", visibleMs,
        allShown ? "" : " (timed out)");
    std::printf("  longest main-thread block while loading:       %8.1f ms\n", loadStallMs);
    std::printf("  visible shown after a jump to the middle:      %8.1f ms%s\n", jumpMs,
        jumpShown ? "" : " (timed out)");
    std::printf(
        "  scrolled %d screens in %.1f s (%d not complete in 5 s)\n", screens, scrollSeconds, unfinished);
    std::printf("  longest main-thread block while scrolling:     %8.1f ms\n", scrollStallMs);
    std::printf("  thumbnails made: %lld; cache: %lld entries, %.1f MB (budget %.1f MB)\n",
        qlonglong(editor->thumbnailQueue()->madeCount()), qlonglong(cache->count()),
        double(cache->byteCount()) / 1e6, double(cache->byteBudget()) / 1e6);
    std::fflush(stdout);
    // Removes the editor while the window, the host and the stall monitor still exist.
    delete editor;
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    QApplication app(argc, argv);
    QList<int> counts {1000, 10000};
    int largeCount = 4;
    QString folder = QDir::tempPath() + QStringLiteral("/korvane-gallery-bench");
    QString screenshot;
    const QStringList args = app.arguments();
    // Arguments are read in flag/value pairs, and a last flag without a value is ignored. An
    // unknown flag is skipped together with the word after it. "--counts 500,2000" gives {500,
    // 2000}, and a non-number gives 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--counts")) {
            counts.clear();
            for (const QString &value : args[i + 1].split(QLatin1Char(',')))
                counts.append(value.toInt());
        } else if (args[i] == QLatin1String("--large")) {
            largeCount = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--folder")) {
            folder = args[i + 1];
        } else if (args[i] == QLatin1String("--screenshot")) {
            screenshot = args[i + 1];
        }
    }
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    // Photos are generated once for the largest count, and each smaller run uses a prefix of them.
    const int most = *std::max_element(counts.begin(), counts.end());
    QElapsedTimer clock;
    clock.start();
    const QStringList paths = ensurePhotos(folder, most, largeCount);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "cannot write the photos into %s\n", qPrintable(folder));
        return 1;
    }
    qint64 largeBytes = 0;
    // These are the large photos because of the order ensurePhotos() returns. A largeCount of 0
    // prints 0 instead of dividing by zero.
    for (int i = 0; i < largeCount; ++i)
        largeBytes += QFileInfo(paths.at(i)).size();
    std::printf("photos ready in %s (%.1f s); the 24 MP JPEGs average %.1f MB\n", qPrintable(folder),
        double(clock.elapsed()) / 1000.0, largeCount ? double(largeBytes) / largeCount / 1e6 : 0.0);
    for (int count : counts)
        run(paths, count, largeCount, count == counts.first() ? screenshot : QString());
    return 0;
}
