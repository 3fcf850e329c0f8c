// Compares two folders of outputs picture by picture (files of the same relative path), so that a
// change to the engine can show how far its pixels moved: for each pair the mean absolute
// difference over every sample, in levels of 8 bits, and the largest one. Pictures of different
// sizes or band counts count as differing entirely. One line per pair with "--verbose", then
// "compare: N pictures, M missing, mean difference D levels (worst P: W), largest sample
// difference L, K of other size".
// Exits with 1 when the worst mean difference is 1 level or more, or a picture is missing or of
// another size; 0 otherwise.
//
// Usage: bench_compare [--verbose] BEFORE_FOLDER AFTER_FOLDER

#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <cstdio>

namespace {

using vips::VImage;

struct Difference
{
    bool comparable = false;
    double mean = 0;
    double largest = 0;
};

// Both pictures as 8-bit samples, alpha flattened away.
VImage eightBit(const VImage &image)
{
    VImage pixels = image;
    if (pixels.format() == VIPS_FORMAT_USHORT)
        pixels = (pixels / 257.0).cast(VIPS_FORMAT_UCHAR);
    return pixels.cast(VIPS_FORMAT_DOUBLE);
}

Difference compare(const QString &before, const QString &after)
{
    Difference difference;
    try {
        const VImage a = VImage::new_from_file(QFile::encodeName(before).constData());
        const VImage b = VImage::new_from_file(QFile::encodeName(after).constData());
        if (a.width() != b.width() || a.height() != b.height() || a.bands() != b.bands())
            return difference;
        const VImage delta = (eightBit(a) - eightBit(b)).abs();
        difference.comparable = true;
        difference.mean = delta.avg();
        difference.largest = delta.max();
    } catch (const vips::VError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(after), error.what());
    }
    return difference;
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool verbose = arguments.removeAll(QStringLiteral("--verbose")) > 0;
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: bench_compare [--verbose] BEFORE_FOLDER AFTER_FOLDER\n");
        return 2;
    }
    if (!platform::vipsRuntime::ensureStarted())
        return 2;
    const QDir before(QDir(arguments[0]).absolutePath());
    const QDir after(QDir(arguments[1]).absolutePath());
    QStringList names;
    QDirIterator it(before.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << before.relativeFilePath(it.next());
    names.sort();

    int compared = 0;
    int missing = 0;
    int otherSize = 0;
    double meanSum = 0;
    double worst = 0;
    double largest = 0;
    QString worstName;
    for (const QString &name : std::as_const(names)) {
        if (!after.exists(name)) {
            ++missing;
            continue;
        }
        const Difference difference = compare(before.filePath(name), after.filePath(name));
        if (!difference.comparable) {
            ++otherSize;
            if (verbose)
                std::printf("%s: other size\n", qPrintable(name));
            continue;
        }
        ++compared;
        meanSum += difference.mean;
        largest = std::max(largest, difference.largest);
        if (difference.mean >= worst) {
            worst = difference.mean;
            worstName = name;
        }
        if (verbose)
            std::printf(
                "%s: mean %.3f, largest %.0f\n", qPrintable(name), difference.mean, difference.largest);
    }
    std::printf("compare: %d pictures, %d missing, mean difference %.3f levels (worst %s: %.3f), "
                "largest sample difference %.0f, %d of other size\n",
        compared, missing, compared ? meanSum / compared : 0.0, qPrintable(worstName), worst, largest,
        otherSize);
    return worst >= 1.0 || missing > 0 || otherSize > 0 ? 1 : 0;
}
