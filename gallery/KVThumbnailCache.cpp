/*
 * Keeps each path's thumbnail, cost and position in a recency list (front = most recently used),
 * plus a separate map of failed paths with their modification time. Every public method takes the
 * one mutex. store drops any earlier entry, adds the new one at the front, then evicts from the
 * back until the cost fits the budget.
 */
#include "gallery/KVThumbnailCache.h"

KVThumbnailCache::KVThumbnailCache(qint64 byteBudget)
    : m_byteBudget(byteBudget)
{ }

qint64 KVThumbnailCache::costOf(const QString &path, const QImage &image)
{
    // Pixel bytes plus two bytes per path character plus the overhead: a 20-character path adds 40
    // + 256 = 296 bytes to the image's size.
    return image.sizeInBytes() + path.size() * qint64(sizeof(QChar)) + entryOverhead;
}

std::optional<QImage> KVThumbnailCache::image(const QString &path)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(path);
    if (found == m_entries.end())
        return std::nullopt;
    // Splicing moves the node to the front without invalidating the iterator the entry keeps.
    m_recency.splice(m_recency.begin(), m_recency, found->recency);
    return found->image;
}

bool KVThumbnailCache::contains(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return m_entries.contains(path);
}

void KVThumbnailCache::store(const QString &path, const QImage &image)
{
    std::lock_guard lock(m_mutex);
    // A failure is forgotten even when the new image is null; a null image then only removes the
    // path.
    m_failures.remove(path);
    const auto found = m_entries.find(path);
    if (found != m_entries.end()) {
        m_bytes -= found->cost;
        m_recency.erase(found->recency);
        m_entries.erase(found);
    }
    if (image.isNull())
        return;
    m_recency.push_front(path);
    const qint64 cost = costOf(path, image);
    m_entries.insert(path, Entry {image, m_recency.begin(), cost});
    m_bytes += cost;
    evictLocked();
}

void KVThumbnailCache::evictLocked()
{
    // The entry just stored (at the front) always stays, even alone over the budget.
    while (m_bytes > m_byteBudget && m_recency.size() > 1) {
        // Example: budget 1000 and costs 400 (oldest), 300 and a new 500 give 1200. Dropping the
        // 400 leaves 800 and the loop stops.
        const QString oldest = m_recency.back();
        m_recency.pop_back();
        const auto found = m_entries.find(oldest);
        if (found != m_entries.end()) {
            m_bytes -= found->cost;
            m_entries.erase(found);
        }
    }
}

void KVThumbnailCache::removeAll()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_recency.clear();
    m_failures.clear();
    m_bytes = 0;
}

void KVThumbnailCache::markFailed(const QString &path, const QDateTime &modified)
{
    std::lock_guard lock(m_mutex);
    m_failures.insert(path, modified);
}

bool KVThumbnailCache::hasFailed(const QString &path, const QDateTime &modified) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_failures.find(path);
    return found != m_failures.end() && *found == modified;
}

qint64 KVThumbnailCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

qint64 KVThumbnailCache::byteCount() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}
