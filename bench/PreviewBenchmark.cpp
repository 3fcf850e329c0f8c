// Preview benchmark: the editor's canvas at 1600 × 1000 points over a 24-megapixel JPEG and a
// 12-megapixel HEIC (one with the preview a phone embeds, one without), with a text, an image, a
// date-stamp and a script watermark on it. Prints:
// - selecting a photo: time until the preview is shown, until the full picture is in, and the
//   longest main-thread block meanwhile;
// - a settings change: time from the end of the 0.5 s pause until the preview is rebuilt;
// - while dragging, resizing and turning each kind of mark and while typing in place: the time
//   from each input event until its frame is painted;
// - resident memory with the 24 MP photo shown against the placeholder.
//
//   bench_preview [--folder DIR] [--rounds N] [--screenshot FILE] [--fill COLOUR]
//
// Run it under a display (xvfb-run -a -s '-screen 0 1600x1000x24' build/bench/bench_preview).

#include "bench/StallMonitor.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlView.h"
#include "editor/KVText.h"
#include "editor/KVTextView.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"
#include "support/HeicFixtures.h"

#include <vips/vips8>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

vips::VImage photoLike(int width, int height)
{
    vips::VImage xy = vips::VImage::xyz(width, height);
    vips::VImage base = xy[0] * (200.0 / width) + xy[1] * (40.0 / height);
    vips::VImage noise = vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 18.0));
    return vips::VImage::bandjoin({base + noise, base * 0.8 + noise, (255 - base) * 0.7 + noise})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A phone embeds a preview of about this size in its HEIC photos.
constexpr int embeddedPreviewSide = 320;

QString ensurePhoto(const QString &folder, const QString &name, int width, int height)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    try {
        const vips::VImage image = photoLike(width, height);
        if (name.startsWith(QLatin1String("camera-"))) {
            if (!fixtures::writeHeicWithPreview(image.copy_memory(), path, embeddedPreviewSide))
                return {};
        } else if (name.endsWith(QLatin1String(".heic"))) {
            image.heifsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 80));
        } else {
            image.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
        }
        return path;
    } catch (const vips::VError &error) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), error.what());
        return {};
    }
}

struct Figures
{
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double median()
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Frames timed on the wall clock (what the user sees, including waits for a busy processor) and
// in main-thread processor time (the work itself).
struct Frames
{
    Figures wall;
    Figures cpu;

    template<typename Step>
    void time(const Step &step)
    {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        step();
        QApplication::processEvents();
        cpu.add(threadCpuMs() - cpuStart);
        wall.add(double(clock.nsecsElapsed()) / 1e6);
    }
};

void send(QWidget &widget, QEvent::Type type, const QPointF &at, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// A drag of 40 steps from `from` by `step` each, timing each step from the mouse event until the
// canvas has painted what it changed.
Frames timedDrag(KVPreviewView &canvas, const QPointF &from, const QPointF &step)
{
    Frames frames;
    send(canvas, QEvent::MouseButtonPress, from);
    QApplication::processEvents();
    for (int i = 1; i <= 40; ++i)
        frames.time([&] { send(canvas, QEvent::MouseMove, from + step * i); });
    send(canvas, QEvent::MouseButtonRelease, from + step * 40);
    QApplication::processEvents();
    return frames;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    QApplication app(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    QString folder = QDir::tempPath() + QStringLiteral("/korvane-preview-bench");
    int rounds = 5;
    QString screenshot;
    QColor fill(40, 40, 40);
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--folder"))
            folder = arguments[++i];
        else if (arguments[i] == QLatin1String("--rounds"))
            rounds = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--screenshot"))
            screenshot = arguments[++i];
        else if (arguments[i] == QLatin1String("--fill"))
            fill = QColor(arguments[++i]);
    }
    QDir().mkpath(folder);
    const QString jpeg = ensurePhoto(folder, QStringLiteral("24mp.jpg"), 6000, 4000);
    const QString camera = ensurePhoto(folder, QStringLiteral("camera-12mp.heic"), 4032, 3024);
    const QString heic = ensurePhoto(folder, QStringLiteral("12mp.heic"), 4032, 3024);
    const QString logo = ensurePhoto(folder, QStringLiteral("logo.jpg"), 800, 400);
    if (jpeg.isEmpty() || logo.isEmpty())
        return 1;

    KVPreviewView canvas;
    canvas.setFillColor(fill);
    canvas.resize(1600, 1000);
    canvas.show();
    KVPreviewRequest request;
    KVPreviewRefresh refresh(&canvas, [&] { return request; });
    waitFor([&] { return canvas.isVisible(); }, 2000);
    malloc_trim(0);
    refresh.changePreview();
    QApplication::processEvents();
    malloc_trim(0);
    const double placeholderMemory = residentMegabytes();

    // Selecting photos.
    std::printf("Preview benchmark, canvas 1600 x 1000 points at %.1f device pixels a point\n",
        canvas.devicePixelRatioF());
    StallMonitor stalls;
    for (const QString &path : {jpeg, camera, heic}) {
        if (path.isEmpty()) {
            std::printf("  %-34s skipped (cannot be written here)\n", "12 MP HEIC");
            continue;
        }
        Figures shown;
        Figures full;
        double longestStall = 0;
        for (int round = 0; round < rounds; ++round) {
            // A copy of its own each round: every selection decodes anew.
            const QString copy =
                folder + QStringLiteral("/round-%1-").arg(round) + QFileInfo(path).fileName();
            QFile::remove(copy);
            QFile::copy(path, copy);
            request.path = std::nullopt;
            refresh.changePreview();
            QApplication::processEvents();
            request.path = copy;
            stalls.start();
            QElapsedTimer clock;
            clock.start();
            refresh.changePreview();
            waitFor([&] { return refresh.state().kind == KVPreviewState::Kind::photo; });
            canvas.repaint();
            shown.add(double(clock.nsecsElapsed()) / 1e6);
            waitFor([&] { return !refresh.state().provisional; }, 30000);
            canvas.repaint();
            full.add(double(clock.nsecsElapsed()) / 1e6);
            stalls.stop();
            longestStall = std::max(longestStall, stalls.longestMs());
            QFile::remove(copy);
        }
        std::printf("  select %-27s shown in %6.1f ms median, %6.1f ms max; full picture in %6.1f ms median; "
                    "main thread blocked at most %5.1f ms\n",
            qPrintable(QFileInfo(path).fileName()), shown.median(), shown.max(), full.median(), longestStall);
        if (path == jpeg) {
            // Memory with the 24 MP photo shown, against the placeholder, before any HEIC decoder ran.
            malloc_trim(0);
            std::printf("  resident memory with the 24 MP photo: %+.1f MB against the placeholder\n",
                residentMegabytes() - placeholderMemory);
        }
    }

    // The same after the HEIC photos: what their decoder leaves behind counts too.
    request.path = jpeg;
    refresh.changePreview();
    waitFor([&] { return refresh.state().kind == KVPreviewState::Kind::photo; });
    canvas.repaint();
    malloc_trim(0);
    std::printf(
        "  resident memory with the 24 MP photo after the HEIC photos: %+.1f MB against the placeholder\n",
        residentMegabytes() - placeholderMemory);

    if (!heic.isEmpty()) {
        // The user moves on while a HEIC photo without a preview is still decoding.
        const QString copy = folder + QStringLiteral("/overtaking-") + QFileInfo(jpeg).fileName();
        QFile::remove(copy);
        QFile::copy(jpeg, copy);
        request.path = heic;
        refresh.changePreview();
        waitFor([] { return false; }, 200);
        request.path = copy;
        QElapsedTimer clock;
        clock.start();
        refresh.changePreview();
        waitFor([&] { return refresh.state().kind == KVPreviewState::Kind::photo; });
        canvas.repaint();
        std::printf("  select 24mp.jpg while 12mp.heic decodes: shown in %6.1f ms\n",
            double(clock.nsecsElapsed()) / 1e6);
        request.path = jpeg;
        refresh.changePreview();
        waitFor([&] { return refresh.state().kind == KVPreviewState::Kind::photo; });
        QFile::remove(copy);
    }

    // The watermarks.
    auto text = std::make_shared<KVWatermark>();
    text->setText(QStringLiteral("© Korvane Studio"));
    text->setFontSize(360);
    text->setRelativePosition(QPointF(0.1, 0.1));
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    image->setImagePath(logo);
    image->setImageWidth(1600);
    image->setImageHeight(800);
    image->setRelativePosition(QPointF(0.9, 0.85));
    image->setOpacity(0.7);
    auto date = std::make_shared<KVWatermark>();
    date->setType(KVWatermarkType::datestamp);
    date->setDateStyle(2);
    date->setFontSize(200);
    date->setFontColor({1, 0.85f, 0.2f, 1});
    date->setRelativePosition(QPointF(0.05, 0.95));
    auto script = std::make_shared<KVWatermark>();
    script->setType(KVWatermarkType::script);
    script->setText(QStringLiteral("PROOF"));
    script->setFontSize(160);
    script->setOpacity(0.25);
    script->setRotationAngle(-30);
    for (const auto &watermark : {script, image, date, text})
        canvas.addGraphicFor(watermark, 0, false);
    canvas.repaint();

    if (!screenshot.isEmpty()) {
        // The scene as the user sees it: the text mark selected, the dial beside it showing the
        // script's angle.
        canvas.selectGraphicAt(0);
        KVRotationControlView dial(&canvas);
        dial.setGeometry(canvas.width() - 250, 30, 220, 220);
        dial.setRotationAngle(script->rotationAngle());
        dial.show();
        canvas.repaint();
        canvas.grab().save(screenshot);
        dial.hide();
        canvas.deselectGraphics();
    }

    // A settings change, rebuilt after the pause.
    Figures rebuilds;
    for (int round = 0; round < rounds; ++round) {
        int changes = 0;
        const auto connection =
            QObject::connect(&refresh, &KVPreviewRefresh::stateChanged, [&] { ++changes; });
        QElapsedTimer clock;
        clock.start();
        refresh.changePreviewImageIfNeeded();
        waitFor([&] { return changes > 0; });
        canvas.repaint();
        rebuilds.add(double(clock.nsecsElapsed()) / 1e6 - KVPreviewRefresh::debounceMilliseconds);
        QObject::disconnect(connection);
    }
    std::printf("  settings change: rebuilt %6.1f ms median, %6.1f ms max after the pause\n",
        rebuilds.median(), rebuilds.max());

    // Drags: graphics 0 text, 1 date stamp, 2 image, 3 script.
    const auto report = [](const char *what, Frames frames) {
        std::printf(
            "  %-34s frame %5.1f ms median, %5.1f ms max; main-thread work %5.1f ms median, %5.1f ms max\n",
            what, frames.wall.median(), frames.wall.max(), frames.cpu.median(), frames.cpu.max());
    };
    for (const auto &[index, name] :
        std::vector<std::pair<int, const char *>> {{0, "text"}, {1, "date stamp"}, {2, "image"}}) {
        KVGraphicPrimitive *graphic = canvas.graphicAt(index);
        const std::shared_ptr<KVWatermark> watermark = graphic->underlyingWatermark();
        canvas.selectGraphicAt(index);
        QApplication::processEvents();
        // Each drag starts where the user grabs: the middle, the lower right resize handle, the
        // lower right rotation area; a drag that changes nothing is reported as such.
        const auto drag = [&](const char *what, const QPointF &from, const QPointF &step) {
            const KVWatermark before = *watermark;
            const Frames figures = timedDrag(canvas, from, step);
            const bool changed = watermark->relativePosition() != before.relativePosition()
                || watermark->fontSize() != before.fontSize()
                || watermark->imageWidth() != before.imageWidth()
                || watermark->rotationAngle() != before.rotationAngle();
            const QString label =
                QStringLiteral("%1 %2").arg(QString::fromLatin1(what), QString::fromLatin1(name));
            if (changed)
                report(qPrintable(label), figures);
            else
                std::printf("  %-34s changed nothing\n", qPrintable(label));
        };
        // Moves head for the photo's centre, so that the mark stays on the photo.
        const QPointF inwards = canvas.backgroundRect().center() - graphic->bounds().center();
        drag("move", graphic->bounds().center(),
            inwards * (3 / std::max(1.0, std::hypot(inwards.x(), inwards.y()))));
        drag("resize", graphic->rectanglesForHandles().at(KVGraphicHandle::lowerRight).center(),
            QPointF(1.5, 1));
        drag("rotate", graphic->cursorRectsForRotationHandles().at(KVGraphicHandle::lowerRight).center(),
            QPointF(-2, 2));
    }
    canvas.selectGraphicAt(3);
    report("drag on the script", timedDrag(canvas, canvas.backgroundRect().center(), QPointF(2, 2)));
    {
        // The dial turns the script a degree at a time, as a drag on it does.
        Frames turns;
        for (int degrees = -29; degrees <= 10; ++degrees)
            turns.time([&] { canvas.updateRotationAngle(degrees); });
        report("script turned by the dial", turns);
    }

    // Typing in the in-place editor.
    canvas.startEditingGraphic(canvas.graphicAt(0));
    if (auto *editor = qobject_cast<KVTextView *>(canvas.editingView())) {
        Frames typing;
        editor->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        for (const QChar c : QStringLiteral(" on location, 2026"))
            typing.time([&] { editor->insertPlainText(QString(c)); });
        report("typing in place", typing);
    }
    canvas.stopEditing();
    return 0;
}
