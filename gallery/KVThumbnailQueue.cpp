/*
 * Runs one worker thread, started in the constructor. The worker takes paths from the front of the
 * order queue, makes or reuses each thumbnail with the lock released, stores it in the cache and
 * posts finish to the object's thread, which emits the signal. The caller's side adds, merges and
 * withdraws requests under the same mutex. A generation counter, raised by withdrawAll, marks
 * every older request so that neither the worker nor finish delivers it. thumbnailRequestSize and
 * makeThumbnail form the default maker.
 */
#include "gallery/KVThumbnailQueue.h"

#include "controls/KVImageExtras.h"
#include "gallery/KVThumbnailCache.h"

#include <QMetaObject>

#include <pthread.h>

#include <algorithm>
#include <cmath>

std::optional<QSize> KVThumbnailQueue::thumbnailRequestSize(const platform::Thumbnailer::Header &header)
{
    qint64 width = header.pixelWidth, height = header.pixelHeight;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (header.orientation >= 5 && header.orientation <= 8)
        std::swap(width, height);
    const double ratio = double(width) / double(height);
    double requestWidth, requestHeight;
    // Example: 4000 x 3000 gives ratio 1.33, so 45 x round(33.75) = 45 x 34. 6000 x 2000 gives
    // ratio 3, so 90 x 30. With orientation 6 the first becomes 3000 x 4000, ratio 0.75, so 45 x
    // 60. A ratio of exactly 1.5 takes the second branch, 45 x 30.
    if (ratio < 1.5) {
        requestWidth = thumbnailWidth;
        requestHeight = std::round(thumbnailWidth / ratio);
    } else {
        requestWidth = std::round(thumbnailHeight * ratio);
        requestHeight = thumbnailHeight;
    }
    // A sliver of a photo still gets a small thumbnail: only the middle of it is ever shown.
    const auto limit = [](double side) { return int(std::clamp(side, 1.0, double(maximumRequestSide))); };
    return QSize(limit(requestWidth), limit(requestHeight));
}

QImage KVThumbnailQueue::makeThumbnail(const QString &path, qreal devicePixelRatio)
{
    const auto header = platform::Thumbnailer::readHeader(path);
    if (!header)
        return {};
    const auto size = thumbnailRequestSize(*header);
    if (!size)
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Points to pixels: 45 x 34 at ratio 2 asks for 90 x 68.
    const QSize pixels(qRound(size->width() * ratio), qRound(size->height() * ratio));
    const QImage thumbnail = platform::Thumbnailer::imageWithPreviewOfFileAtPath(path, pixels);
    if (thumbnail.isNull())
        return {};
    QImage cropped =
        KVImageExtras::croppedToFitSize(thumbnail, QSizeF(thumbnailWidth, thumbnailHeight), ratio);
    // Pictures without alpha are kept at three bytes per pixel, which lowers their cost in the
    // cache; the ratio is set again so the worker's cache check still matches.
    if (!cropped.isNull() && !cropped.hasAlphaChannel()) {
        cropped = cropped.convertToFormat(QImage::Format_RGB888);
        cropped.setDevicePixelRatio(ratio);
    }
    return cropped;
}

KVThumbnailQueue::KVThumbnailQueue(std::shared_ptr<KVThumbnailCache> cache, Maker maker, QObject *parent)
    : QObject(parent)
    , m_cache(std::move(cache))
    , m_maker(std::move(maker))
{
    m_worker = std::thread([this] { workerLoop(); });
}

KVThumbnailQueue::~KVThumbnailQueue()
{
    {
        // Clearing the queue and waking the worker lets it leave its loop; join waits for any
        // thumbnail being made.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_order.clear();
        m_pending.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void KVThumbnailQueue::request(
    const QString &path, qint64 index, qreal devicePixelRatio, const QDateTime &modified)
{
    {
        std::lock_guard lock(m_mutex);
        // A path already being made for the current generation only collects the index. After
        // withdrawAll the one in flight will not be stored, so the path is queued again.
        if (m_inFlightPath && *m_inFlightPath == path && m_inFlight.generation == m_generation) {
            m_inFlight.indexes.add(index);
            return;
        }
        auto found = m_pending.find(path);
        // A merged request keeps the first caller's pixel ratio and modification time.
        if (found != m_pending.end()) {
            found->indexes.add(index);
            return;
        }
        Request request;
        request.indexes.add(index);
        request.devicePixelRatio = devicePixelRatio;
        request.modified = modified;
        request.generation = m_generation;
        m_pending.insert(path, request);
        m_order.push_back(path);
    }
    m_wake.notify_one();
}

void KVThumbnailQueue::withdraw(const QString &path)
{
    std::lock_guard lock(m_mutex);
    // The path stays in the order queue; the worker skips it when its turn comes.
    m_pending.remove(path);
}

void KVThumbnailQueue::withdrawAll()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    m_order.clear();
    ++m_generation;
}

qint64 KVThumbnailQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size() + (m_inFlightPath ? 1 : 0);
}

qint64 KVThumbnailQueue::madeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

void KVThumbnailQueue::workerLoop()
{
    pthread_setname_np(pthread_self(), "thumbnailQueue");
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_order.empty(); });
        if (m_stopping)
            break;
        const QString path = m_order.front();
        m_order.pop_front();
        const auto found = m_pending.find(path);
        if (found == m_pending.end())
            continue; // withdrawn before its turn
        // The path is marked in flight before unlocking so that request can merge into it
        // meanwhile.
        m_inFlight = *found;
        m_pending.erase(found);
        m_inFlightPath = path;
        const qreal ratio = m_inFlight.devicePixelRatio;
        lock.unlock();

        // A thumbnail made for another screen density is made again.
        const std::optional<QImage> cached = m_cache->image(path);
        const bool usable = cached && qFuzzyCompare(cached->devicePixelRatio(), ratio);
        const QImage image = usable ? *cached : (m_maker ? m_maker(path, ratio) : QImage());

        lock.lock();
        // Misses are counted even when the maker fails.
        if (!usable)
            ++m_made;
        if (m_stopping)
            break;
        // The result goes into the cache before the path stops counting as in flight, so that
        // no refill in between asks for it again; a clear meanwhile leaves it out.
        const Request done = m_inFlight;
        m_inFlightPath.reset();
        if (done.generation != m_generation)
            continue;
        if (image.isNull()) {
            // The cache's lock is taken inside the queue's here.
            m_cache->markFailed(path, done.modified);
            continue;
        }
        m_cache->store(path, image);
        // done is copied after relocking, so indexes merged while it was being made are included;
        // the queued call runs finish on the object's thread.
        QMetaObject::invokeMethod(
            this, [this, path, done] { finish(path, done); }, Qt::QueuedConnection);
    }
    lock.unlock();
    platform::Thumbnailer::threadFinished();
}

void KVThumbnailQueue::finish(const QString &path, const Request &request)
{
    {
        std::lock_guard lock(m_mutex);
        // withdrawAll may run between posting and delivery, so the generation is checked again.
        if (request.generation != m_generation)
            return; // the gallery was cleared meanwhile
    }
    Q_EMIT thumbnailFinished(path, request.indexes);
}
