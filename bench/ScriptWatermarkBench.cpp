// Prints what one script watermark costs on a 24-megapixel photo: the time to draw the pattern
// and composite it (pixels evaluated), and the peak memory above the photo pipeline alone.
//
// Usage: bench_script_watermark [folder]   (the optional folder gets a reduced copy of each result)

#include "engine/KVImageProcessor.h"
#include "engine/ScriptLattice.h"
#include "engine/WatermarkText.h"
#include "platform/Image.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Starts a new measurement of the peak resident memory; returns the memory resident now.
long startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKiB("VmRSS:");
}

// How far the resident memory rose above `start` since startPeak, in MiB.
long peakAboveMiB(long start)
{
    return (statusKiB("VmHWM:") - start) / 1024;
}

// A photo-like image held in memory: a smooth gradient, 8-bit sRGB.
platform::Image photo()
{
    const vips::VImage xy = vips::VImage::xyz(photoWidth, photoHeight);
    const vips::VImage rgb =
        (xy[0] * (255.0 / photoWidth)).bandjoin(xy[1] * (255.0 / photoHeight)).bandjoin(128);
    return platform::Image(
        rgb.cast(VIPS_FORMAT_UCHAR)
            .copy_memory()
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

KVWatermark script(double angle, double size)
{
    KVWatermark watermark;
    watermark.setType(KVWatermarkType::script);
    watermark.setText(QStringLiteral("© Korvane sample"));
    watermark.setFontName(QStringLiteral("ArialMT"));
    watermark.setFontSize(size);
    watermark.setFontColor({1, 1, 1, 1});
    watermark.setOpacity(0.5);
    watermark.setRotationAngle(angle);
    return watermark;
}

// The time to apply the watermark and compute every pixel of the result, in milliseconds.
double timed(const KVWatermark &watermark, const platform::Image &input, platform::Image *result)
{
    QElapsedTimer timer;
    timer.start();
    const platform::Image output = KVImageProcessor::shared().applyWatermark(watermark, input, QString());
    const std::optional<platform::Image> evaluated = output.copiedToMemory();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (result && evaluated)
        *result = *evaluated;
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    const platform::Image input = photo();
    // Warm up fonts and libvips, and measure the memory of copying the photo without a watermark.
    (void)timed(script(0, 60), input, nullptr);
    QElapsedTimer timer;
    long start = startPeak();
    timer.start();
    (void)input.copiedToMemory();
    std::printf("photo %d x %d (%.1f MP) in memory; computing a copy of it alone: %.1f ms, +%ld MiB peak\n",
        photoWidth, photoHeight, photoWidth * photoHeight / 1e6, timer.nsecsElapsed() / 1e6,
        peakAboveMiB(start));

    struct Case
    {
        double angle;
        double size;
    };
    const Case cases[] = {{0, 60}, {30, 60}, {45, 150}, {90, 600}};
    platform::Image last;
    for (const Case &c : cases) {
        const KVWatermark watermark = script(c.angle, c.size);
        const auto text = watermarkText::scriptLayout(watermark, {photoWidth, photoHeight});
        const auto lattice =
            ScriptLattice::make(text->size(), watermark.text().size(), {photoWidth, photoHeight});
        const char *method = lattice->method == ScriptLattice::Method::tile ? "tile" : "direct";
        double best = 1e300;
        long peak = 0;
        for (int run = 0; run < 3; ++run) {
            last = platform::Image();
            start = startPeak();
            best = std::min(best, timed(watermark, input, &last));
            peak = std::max(peak, peakAboveMiB(start));
        }
        std::printf("script %5.0f px at %3.0f degrees (%s): %7.1f ms, +%ld MiB peak (result included)\n",
            c.size, c.angle, method, best, peak);
        if (argc > 1) {
            if (const std::optional<platform::Image> small = last.scaled(photoWidth / 5, photoHeight / 5))
                small->toQImage().save(
                    QStringLiteral("%1/script-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(c.angle));
        }
    }
    return 0;
}
