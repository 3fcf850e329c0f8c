#include "engine/KVWatermarkPictures.h"

#include "platform/Files.h"
#include "platform/ImageSource.h"

#include <deque>

namespace {

// Scaled pictures kept per watermark: photos of a batch mostly share a few sizes.
constexpr size_t keptScaledPictures = 4;

} // namespace

struct KVWatermarkPictures::Entry
{
    std::mutex mutex;
    bool opened = false;
    std::optional<platform::ImageSource> source;
    // The decoded picture, upright, in memory, and whether it is the whole picture at full size.
    std::optional<platform::Image> decoded;
    bool decodedInFull = false;
    std::deque<std::pair<QSize, platform::Image>> scaled;

    void open(const KVWatermark &watermark)
    {
        if (opened)
            return;
        opened = true;
        if (const std::optional<QByteArray> data = watermark.imageData(); data && !data->isEmpty())
            source = platform::ImageSource::openData(*data);
        if (!source && watermark.imagePath() && platform::Files::isRegularFile(*watermark.imagePath()))
            source = platform::ImageSource::open(*watermark.imagePath());
    }

    bool covers(const QSize &size) const
    {
        return decoded
            && (decodedInFull || (decoded->width() >= size.width() && decoded->height() >= size.height()));
    }

    // Decodes the picture anew when what is held is too small for `size`. What is kept is at most
    // twice the size asked for, so a huge picture costs its decode once, never its memory.
    bool decodeFor(const QSize &size)
    {
        if (covers(size))
            return true;
        const int orientation = source->info().orientation;
        const bool turnsSides = orientation >= 5 && orientation <= 8;
        platform::LoadOptions options;
        options.minimumSize = turnsSides ? size.transposed() : size;
        const std::optional<platform::Image> stored = source->image(options);
        if (!stored)
            return false;
        std::optional<platform::Image> upright = stored->oriented(orientation);
        if (!upright)
            return false;
        const QSize kept = upright->size().scaled(size * 2, Qt::KeepAspectRatioByExpanding);
        const bool reduces = kept.width() < upright->width() && kept.height() < upright->height();
        if (reduces)
            upright = upright->scaled(kept.width(), kept.height());
        if (upright)
            upright = upright->copiedToMemory();
        if (!upright)
            return false;
        decodedInFull = !reduces && stored->size() == source->info().size;
        decoded = upright;
        return true;
    }
};

KVWatermarkPictures::Entry &KVWatermarkPictures::entryFor(const KVWatermark &watermark)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Entry> &entry = m_entries[&watermark];
    if (!entry)
        entry = std::make_shared<Entry>();
    return *entry;
}

std::optional<QSize> KVWatermarkPictures::pictureSize(const KVWatermark &watermark)
{
    Entry &entry = entryFor(watermark);
    std::lock_guard lock(entry.mutex);
    entry.open(watermark);
    if (!entry.source)
        return std::nullopt;
    return entry.source->info().uprightSize();
}

std::optional<platform::Image> KVWatermarkPictures::picture(const KVWatermark &watermark, const QSize &size)
{
    if (size.isEmpty())
        return std::nullopt;
    Entry &entry = entryFor(watermark);
    std::lock_guard lock(entry.mutex);
    entry.open(watermark);
    if (!entry.source)
        return std::nullopt;
    for (const auto &[keptSize, kept] : entry.scaled) {
        if (keptSize == size)
            return kept;
    }
    if (!entry.decodeFor(size))
        return std::nullopt;
    std::optional<platform::Image> result = *entry.decoded;
    if (entry.decoded->size() != size)
        result = entry.decoded->scaled(size.width(), size.height());
    if (result)
        result = result->copiedToMemory();
    if (!result)
        return std::nullopt;
    entry.scaled.emplace_back(size, *result);
    if (entry.scaled.size() > keptScaledPictures)
        entry.scaled.pop_front();
    return result;
}
