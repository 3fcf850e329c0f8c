// Prints what the optimiser program saves on generated JPEG and PNG files, and how long it takes at
// the iteration count of each optimisation level. With --peers, the tools people use for the same
// job run on the same files beside it (bench/setup installs them): `jpegtran -copy all
// -progressive` for JPEG; `optipng -o2`, and `zopflipng` at the same iteration count keeping the
// chunks the optimiser keeps, for PNG; the optimiser's time and bytes are given as ratios of the
// peer's. Times are the median of --runs runs (1 by default).
// Usage: bench_optimizer [--peers] [--runs N] [optimiser-program]
//        (default program: the optimiser beside this program's folder)

#include "BenchImages.h"
#include "engine/KVOptimizerRunner.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A screenshot-like image: flat areas and hard edges.
vips::VImage graphic(int width, int height)
{
    vips::VImage xyz = vips::VImage::xyz(width, height);
    vips::VImage bands =
        (xyz.extract_band(0) / 64).cast(VIPS_FORMAT_INT) * 40 + (xyz.extract_band(1) / 48) * 17;
    return vips::VImage::bandjoin({bands % 256, (bands * 3) % 256, (bands * 7) % 256})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

struct Measured
{
    qint64 bytes = 0;
    double milliseconds = 0;
    bool ran = false;
};

// Runs PROGRAM with ARGUMENTS `runs` times on fresh copies of `original` and gives the output's
// size and the median time. In the arguments, "{in}" stands for the copy and "{out}" for the
// output path; without "{out}" the copy is changed in place.
Measured measure(
    const QString &program, const QStringList &arguments, const QString &original, const QDir &dir, int runs)
{
    const QString extension = QFileInfo(original).suffix();
    const QString in = dir.filePath(QStringLiteral("in.") + extension);
    const QString out = dir.filePath(QStringLiteral("out.") + extension);
    const bool inPlace = !arguments.contains(QStringLiteral("{out}"));
    Measured measured;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(in);
        QFile::remove(out);
        QFile::copy(original, in);
        QStringList expanded;
        for (const QString &argument : arguments)
            expanded << (argument == QLatin1String("{in}") ? in
                    : argument == QLatin1String("{out}")   ? out
                                                           : argument);
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, expanded);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return measured;
        times.push_back(timer.nsecsElapsed() / 1e6);
        const QString result = inPlace || !QFileInfo::exists(out) ? in : out;
        measured.bytes = QFileInfo(result).size();
    }
    std::sort(times.begin(), times.end());
    measured.milliseconds = times[times.size() / 2];
    measured.ran = true;
    return measured;
}

void printRow(const char *tool, const Measured &measured, qint64 before, const Measured *peer = nullptr)
{
    if (!measured.ran) {
        std::printf("  %-40s did not run\n", tool);
        return;
    }
    std::printf("  %-40s %10lld bytes %5.1f %% smaller %8.0f ms", tool, measured.bytes,
        100.0 * double(before - measured.bytes) / double(before), measured.milliseconds);
    if (peer && peer->ran)
        std::printf("   time %.2fx, bytes %.3fx", measured.milliseconds / peer->milliseconds,
            double(measured.bytes) / double(peer->bytes));
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    QCoreApplication application(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    bool peers = false;
    int runs = 1;
    QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/")
        + KVOptimizerRunner::executableName());
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--peers"))
            peers = true;
        else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else
            program = arguments[i];
    }
    QTemporaryDir temporary;
    const QDir dir(temporary.path());

    struct Sample
    {
        const char *name;
        vips::VImage image;
        QString extension;
        const char *options;
    };
    const Sample samples[] = {
        {"photo 4000x3000 JPEG (Q92, standard tables)", benchimages::photo(4000, 3000), QStringLiteral("jpg"),
            "[Q=92,optimize_coding=false]"},
        {"photo 1200x800 PNG (zlib level 6)", benchimages::photo(1200, 800), QStringLiteral("png"),
            "[compression=6]"},
        {"graphic 1200x800 PNG (zlib level 6)", graphic(1200, 800), QStringLiteral("png"), "[compression=6]"},
    };
    using Level = KVOptimizeSettings::KVOptimizationLevel;
    for (const Sample &sample : samples) {
        const QString original = dir.filePath(QStringLiteral("original.") + sample.extension);
        sample.image.write_to_file((QFile::encodeName(original) + sample.options).constData());
        const qint64 before = QFileInfo(original).size();
        std::printf("%s: %lld bytes\n", sample.name, before);
        const bool isJpeg = sample.extension == QLatin1String("jpg");
        if (isJpeg) {
            const Measured peer = peers
                ? measure(QStringLiteral("jpegtran"),
                    {QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-progressive"),
                        QStringLiteral("-outfile"), QStringLiteral("{out}"), QStringLiteral("{in}")},
                    original, dir, runs)
                : Measured();
            const Measured ours = measure(program,
                KVOptimizerRunner::arguments(QStringLiteral("{in}"), Level::third), original, dir, runs);
            printRow("optimiser", ours, before, peers ? &peer : nullptr);
            if (peers)
                printRow("jpegtran -copy all -progressive", peer, before);
            continue; // the iteration count does not matter for JPEG
        }
        if (peers)
            printRow("optipng -o2",
                measure(QStringLiteral("optipng"),
                    {QStringLiteral("-o2"), QStringLiteral("-quiet"), QStringLiteral("-out"),
                        QStringLiteral("{out}"), QStringLiteral("{in}")},
                    original, dir, runs),
                before);
        for (Level level : {Level::first, Level::second, Level::third, Level::fourth, Level::fifth}) {
            const int iterations = KVOptimizerRunner::iterations(level);
            const Measured peer = peers
                ? measure(QStringLiteral("zopflipng"),
                    {QStringLiteral("--iterations=%1").arg(iterations), QStringLiteral("-y"),
                        QStringLiteral("--keepchunks=pHYs,tEXt,zTXt,iTXt,eXIf,iCCP,sRGB,gAMA,cHRM,tIME"),
                        QStringLiteral("{in}"), QStringLiteral("{out}")},
                    original, dir, runs)
                : Measured();
            const Measured ours = measure(
                program, KVOptimizerRunner::arguments(QStringLiteral("{in}"), level), original, dir, runs);
            const QByteArray name = QStringLiteral("optimiser -i %1").arg(iterations).toUtf8();
            printRow(name.constData(), ours, before, peers ? &peer : nullptr);
            if (peers)
                printRow(QStringLiteral("zopflipng --iterations=%1").arg(iterations).toUtf8().constData(),
                    peer, before);
        }
    }
    return 0;
}
