#include "engine/KVPreviewHelper.h"

#include "platform/StandardPaths.h"

#include <QDir>
#include <QFile>

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace {

const QString temporaryFolderName = QStringLiteral("PreviewTemporaryFiles");

// A computed size as pixel counts: a size beyond the largest side libvips can hold is reduced
// with its aspect ratio; a side of 0 or less stays so (within what a count can hold).
QSize pixelCounts(double width, double height)
{
    const double largest = std::max(width, height);
    if (largest > VIPS_MAX_COORD) {
        width = std::floor(width * VIPS_MAX_COORD / largest);
        height = std::floor(height * VIPS_MAX_COORD / largest);
    }
    const auto count = [](double side) {
        return int(std::max(side, double(std::numeric_limits<int>::min())));
    };
    return {count(width), count(height)};
}

// The widest size inside maxWidth × maxHeight with the photo's aspect ratio: the width is
// reduced one pixel at a time until the rounded height fits.
QSizeF sizeWithin(double maxWidth, double maxHeight, double ratio)
{
    // No positive width fits a negative height: the search ends at 0 either way.
    maxHeight = std::max(maxHeight, 0.0);
    // Widths above this bound give a rounded height above the limit; skip them (a limit from a
    // preset may be huge).
    double width = std::min(maxWidth, std::floor((maxHeight + 0.5) / ratio) + 2.0);
    double height = std::round(ratio * width);
    while (height > maxHeight) {
        width -= 1.0;
        height = std::round(ratio * width);
    }
    return {width, height};
}

} // namespace

QSize KVPreviewHelper::targetSize(const KVResizeSettings &settings, const QSize &photoSize)
{
    if (photoSize.width() < 1 || photoSize.height() < 1)
        return photoSize;
    return requestedSize(settings, photoSize).expandedTo(QSize(1, 1));
}

QSize KVPreviewHelper::requestedSize(const KVResizeSettings &settings, const QSize &photoSize)
{
    const double pw = photoSize.width();
    const double ph = photoSize.height();
    if (pw < 1 || ph < 1)
        return photoSize;
    const bool dontEnlarge = settings.dontEnlargeSmallerImages;
    const double ratio = ph * 100.0 / pw / 100.0;
    double w = pw;
    double h = ph;
    switch (settings.resizeType) {
    case KVResizeType::byWidth:
        if (settings.width && !(dontEnlarge && pw <= double(*settings.width))) {
            w = double(*settings.width);
            h = std::round(ratio * w);
        }
        break;
    case KVResizeType::byHeight:
        if (settings.height && !(dontEnlarge && ph <= double(*settings.height))) {
            h = double(*settings.height);
            w = std::round(pw / ph * h);
        }
        break;
    case KVResizeType::percentage:
        if (settings.percentage) {
            w = std::round(double(*settings.percentage) * pw / 100.0);
            h = std::round(w * ratio);
        }
        break;
    case KVResizeType::freeSize:
        if (settings.width && settings.height) {
            w = double(*settings.width);
            h = double(*settings.height);
            if (dontEnlarge) {
                w = std::min(w, pw);
                h = std::min(h, ph);
            }
        }
        break;
    case KVResizeType::byMaxSize:
        if (settings.width && settings.height) {
            double maxWidth = double(*settings.width);
            double maxHeight = double(*settings.height);
            if (dontEnlarge) {
                maxWidth = std::min(maxWidth, std::trunc(pw));
                maxHeight = std::min(maxHeight, std::trunc(ph));
            }
            const QSizeF size = sizeWithin(maxWidth, maxHeight, ratio);
            w = size.width();
            h = size.height();
        }
        break;
    }
    return pixelCounts(w, h);
}

platform::Image KVPreviewHelper::resizeCIImage(const platform::Image &photo, const KVResizeSettings &settings)
{
    if (photo.isNull())
        return photo;
    const QSize target = targetSize(settings, photo.size());
    return photo.scaled(target.width(), target.height()).value_or(photo);
}

std::optional<QString> KVPreviewHelper::temporaryFilesFolder()
{
    const std::optional<QString> applicationFolder = platform::StandardPaths::applicationSupportFolder();
    if (!applicationFolder)
        return std::nullopt;
    const QString folder = QDir(*applicationFolder).filePath(temporaryFolderName);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

void KVPreviewHelper::clearTemporaryFiles()
{
    namespace fs = std::filesystem;
    const std::optional<QString> applicationFolder = platform::StandardPaths::applicationSupportFolder();
    if (!applicationFolder)
        return;
    const fs::path folder(
        QFile::encodeName(QDir(*applicationFolder).filePath(temporaryFolderName)).toStdString());
    std::error_code error;
    // Only a real folder is ours to empty; a link standing in its place is not followed.
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    for (const fs::path &entry : entries) {
        std::error_code ignored;
        fs::remove_all(entry, ignored);
    }
}
