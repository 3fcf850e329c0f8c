// The benchmark's libvips reference: the standard job done the way libvips does it fastest, so
// that Korvane's batch has a yardstick measured in the same run on the same machine.
// For each photo: a thumbnail into 2048 × 2048 (never enlarged, turned upright) from a reduced
// JPEG decode (shrink-on-load), Lanczos for the rest of the reduction; the text "© 2026 Example Studio" in
// Liberation Sans (the face "ArialMT" resolves to), white at opacity 0.5, a quarter of the photo's width
// wide, at (0.97, 0.97); the logo scaled with Lanczos to 0.15 of the width, at (0.03, 0.03); JPEG at quality
// 85 with optimised Huffman tables, the camera's metadata kept. Several photos are in flight at once, each on
// its own thread, and libvips gets the machine's cores shared out among them (ceil(cores / N) threads per
// photo, which measured fastest; --vips-threads overrides it).
//
// Usage: bench_vips_reference --logo PNG --output DIR [--width N] [--vips-threads T] [--without-marks]
//                            FILE|FOLDER...

#include "bench/BenchSupport.h"

#include <vips/vips8>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using vips::VImage;

constexpr int box = 2048;
const char *const markText = "© 2026 Example Studio";

struct Job
{
    QString logoPath;
    QString outputFolder;
    /// Only the thumbnail and the encode, as a yardstick of what the watermarks cost.
    bool withoutMarks = false;
};

// Where a mark of `mark` pixels goes on a photo of `photo` pixels at relative position `v`
// (0 flush with the left or top edge, 1 flush with the right or bottom one).
int place(int photo, int mark, double v)
{
    return int(std::lround((photo - mark) * v));
}

// The photo decoded at the smallest scale the JPEG decoder offers (1/2, 1/4 or 1/8) that still
// covers the target size, as a stream. libvips' own thumbnail leaves a reduction of 2 to 4 to its
// resampler and decodes at full size there; this does what libvips allows at its fastest.
VImage shrunkOnLoad(const QString &source)
{
    const QByteArray path = source.toUtf8();
    const VImage header = VImage::new_from_file(path.constData());
    const double scale = std::min(1.0, double(box) / std::max(header.width(), header.height()));
    const double targetWidth = std::round(header.width() * scale);
    const double targetHeight = std::round(header.height() * scale);
    int shrink = 8;
    while (shrink > 1
        && (std::ceil(header.width() / double(shrink)) < targetWidth
            || std::ceil(header.height() / double(shrink)) < targetHeight))
        shrink /= 2;
    return VImage::jpegload(
        path.constData(), VImage::option()->set("shrink", shrink)->set("access", VIPS_ACCESS_SEQUENTIAL));
}

VImage textMark(int photoWidth)
{
    const int width = int(std::lround(photoWidth * 0.25));
    const VImage ink = VImage::text(markText,
        VImage::option()
            ->set("font", "Liberation Sans")
            ->set("width", width)
            ->set("height", width)
            ->set("wrap", VIPS_TEXT_WRAP_NONE));
    const VImage white = ink.new_from_image(std::vector<double> {255, 255, 255});
    return white.bandjoin(ink * 0.5)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage logoMark(const QString &logoPath, int photoWidth)
{
    const VImage logo = VImage::new_from_file(logoPath.toUtf8().constData());
    const double scale = std::lround(photoWidth * 0.15) / double(logo.width());
    return logo.premultiply()
        .resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3))
        .unpremultiply()
        .cast(VIPS_FORMAT_UCHAR);
}

bool process(const QString &source, const Job &job, QString *output)
{
    try {
        const VImage photo = shrunkOnLoad(source).thumbnail_image(
            box, VImage::option()->set("height", box)->set("size", VIPS_SIZE_DOWN));
        *output =
            QDir(job.outputFolder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".jpg"));
        const auto save = [&](const VImage &image) {
            image.jpegsave(
                output->toUtf8().constData(), VImage::option()->set("Q", 85)->set("optimize_coding", true));
        };
        if (job.withoutMarks) {
            save(photo);
            return true;
        }
        const VImage text = textMark(photo.width());
        const VImage logo = logoMark(job.logoPath, photo.width());
        const std::vector<int> x {
            place(photo.width(), text.width(), 0.97), place(photo.width(), logo.width(), 0.03)};
        const std::vector<int> y {
            place(photo.height(), text.height(), 0.97), place(photo.height(), logo.height(), 0.03)};
        const VImage marked = VImage::composite({photo, text, logo},
            {VIPS_BLEND_MODE_OVER, VIPS_BLEND_MODE_OVER}, VImage::option()->set("x", x)->set("y", y));
        save(marked.extract_band(0, VImage::option()->set("n", 3)));
        return true;
    } catch (const vips::VError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(source), error.what());
        return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // libvips writes the environment as it starts: before any thread exists.
    if (VIPS_INIT(argv[0]) != 0)
        return 1;
    QCoreApplication application(argc, argv);
    vips_cache_set_max(0);

    Job job;
    int width = 5;
    int vipsThreads = 0;
    QStringList paths;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--logo") && hasValue)
            job.logoPath = arguments[++i];
        else if (a == QLatin1String("--output") && hasValue)
            job.outputFolder = arguments[++i];
        else if (a == QLatin1String("--width") && hasValue)
            width = std::max(1, arguments[++i].toInt());
        else if (a == QLatin1String("--without-marks"))
            job.withoutMarks = true;
        else if (a == QLatin1String("--vips-threads") && hasValue)
            vipsThreads = std::max(1, arguments[++i].toInt());
        else
            paths << a;
    }
    if (job.logoPath.isEmpty() || job.outputFolder.isEmpty() || paths.isEmpty()) {
        std::fprintf(stderr,
            "usage: bench_vips_reference --logo PNG --output DIR [--width N] [--vips-threads T] "
            "[--without-marks] FILE|FOLDER...\n");
        return 2;
    }
    QDir().mkpath(job.outputFolder);
    const int cores = int(std::thread::hardware_concurrency());
    vips_concurrency_set(vipsThreads > 0 ? vipsThreads : std::max(1, (cores + width - 1) / width));

    bench::processInFlight(
        bench::jpegFilesIn(paths), width,
        [&job](const QString &source, QString *output) { return process(source, job, output); },
        [] { vips_thread_shutdown(); });
    return 0;
}
