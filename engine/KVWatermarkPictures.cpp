#include "engine/KVWatermarkPictures.h"

#include <chrono>
#include <condition_variable>
#include <deque>

namespace {

// Scaled pictures kept per watermark: photos of a batch mostly share a few sizes.
constexpr size_t keptScaledPictures = 4;

// How often a worker waiting for another one's decode looks at its own cancel.
constexpr std::chrono::milliseconds cancelCheckInterval(20);

// The size a picture is decoded at for a mark of `size`: twice that, keeping the picture's aspect
// ratio, so that the next photos' slightly larger marks are covered too; the whole picture when
// that is no reduction.
QSize decodedSize(const QSize &picture, const QSize &size)
{
    const QSize reduced = picture.scaled(size * 2, Qt::KeepAspectRatioByExpanding);
    return reduced.width() < picture.width() && reduced.height() < picture.height() ? reduced : picture;
}

} // namespace

struct KVWatermarkPictures::Entry
{
    std::mutex mutex;
    std::condition_variable decodeEnded;
    bool opened = false;
    watermarkPicture::Opened picture;
    std::optional<watermarkPicture::Problem> problem;
    bool decoding = false;
    // The decoded picture, upright, in memory, and whether it is the whole picture at full size.
    std::optional<platform::Image> decoded;
    bool decodedInFull = false;
    std::deque<std::pair<QSize, platform::Image>> scaled;

    void open(const KVWatermark &watermark)
    {
        if (opened)
            return;
        opened = true;
        picture = watermarkPicture::open(watermark);
        if (!picture.source)
            problem = picture.problem;
    }

    bool covers(const QSize &size) const
    {
        return decoded
            && (decodedInFull || (decoded->width() >= size.width() && decoded->height() >= size.height()));
    }

    std::optional<platform::Image> keptScaled(const QSize &size) const
    {
        for (const auto &[keptSize, kept] : scaled) {
            if (keptSize == size)
                return kept;
        }
        return std::nullopt;
    }

    void keep(const QSize &size, const platform::Image &image)
    {
        scaled.emplace_back(size, image);
        if (scaled.size() > keptScaledPictures)
            scaled.pop_front();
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
    if (!entry.picture.source)
        return std::nullopt;
    return entry.picture.size;
}

std::optional<watermarkPicture::Problem> KVWatermarkPictures::problem(const KVWatermark &watermark)
{
    Entry &entry = entryFor(watermark);
    std::lock_guard lock(entry.mutex);
    entry.open(watermark);
    return entry.problem;
}

std::optional<platform::Image> KVWatermarkPictures::picture(const KVWatermark &watermark, const QSize &size,
    const std::function<bool()> &isCancelled, Computing computing)
{
    if (size.isEmpty())
        return std::nullopt;
    Entry &entry = entryFor(watermark);
    std::unique_lock lock(entry.mutex);
    entry.open(watermark);
    // One worker decodes at a time; the others wait for its result, or leave on their cancel.
    while (entry.decoding && !entry.covers(size) && !entry.keptScaled(size)) {
        if (isCancelled())
            return std::nullopt;
        entry.decodeEnded.wait_for(lock, cancelCheckInterval);
    }
    if (entry.problem)
        return std::nullopt;
    if (std::optional<platform::Image> kept = entry.keptScaled(size))
        return kept;

    if (!entry.covers(size)) {
        entry.decoding = true;
        const platform::ImageSource source = *entry.picture.source;
        const QSize decodedSize = ::decodedSize(entry.picture.size, size);
        lock.unlock();
        // A decode that was stopped says nothing about the picture.
        bool stopped = false;
        const std::optional<platform::Image> decoded =
            watermarkPicture::decode(source, decodedSize, [&] { return stopped = stopped || isCancelled(); });
        lock.lock();
        entry.decoding = false;
        entry.decodeEnded.notify_all();
        if (!decoded) {
            if (!stopped)
                entry.problem = watermarkPicture::Problem::damaged;
            return std::nullopt;
        }
        entry.decoded = decoded;
        entry.decodedInFull = decodedSize == entry.picture.size;
    }

    // Scaled from the decoded picture without the lock: a large mark takes a while.
    const platform::Image decoded = *entry.decoded;
    lock.unlock();
    std::optional<platform::Image> result = decoded;
    if (decoded.size() != size)
        result = decoded.scaled(size.width(), size.height());
    if (computing == Computing::whereDrawn)
        return result;
    if (result)
        result = result->copiedToMemory(isCancelled);
    if (!result)
        return std::nullopt;
    lock.lock();
    entry.keep(size, *result);
    return result;
}
