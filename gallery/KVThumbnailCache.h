#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

/// The finished thumbnails of the gallery by file path, under one lock, and the paths whose
/// thumbnail could not be made (with the file's modification time then, so that a file that
/// changes is tried again).
///
/// The cache holds at most `byteBudget()` bytes of pictures (counted with a small overhead per
/// entry); over it, the least recently used thumbnails go first. It is safe from any thread and
/// its lock is never held while a thumbnail is made or the grid is refilled.
class KVThumbnailCache
{
public:
    /// About 48 MiB: ten thousand thumbnails of 45 x 30 at one pixel per point fit.
    static constexpr qint64 defaultByteBudget = 48ll * 1024 * 1024;
    /// What an entry costs beside its pixels: key, node and image header.
    static constexpr qint64 entryOverhead = 256;

    explicit KVThumbnailCache(qint64 byteBudget = defaultByteBudget);

    /// The thumbnail of the path, which becomes the most recently used; none when absent.
    std::optional<QImage> image(const QString &path);
    bool contains(const QString &path) const;
    /// Stores or replaces the thumbnail and forgets an earlier failure of the path.
    void store(const QString &path, const QImage &image);
    /// Empties the cache and the failures.
    void removeAll();

    /// Remembers that no thumbnail could be made of the file as it was at `modified`.
    void markFailed(const QString &path, const QDateTime &modified);
    /// True when the file failed before and has not changed since.
    bool hasFailed(const QString &path, const QDateTime &modified) const;

    qint64 count() const;
    qint64 byteCount() const;
    qint64 byteBudget() const { return m_byteBudget; }
    static qint64 costOf(const QString &path, const QImage &image);

private:
    struct Entry
    {
        QImage image;
        std::list<QString>::iterator recency;
        qint64 cost = 0;
    };
    void evictLocked();

    mutable std::mutex m_mutex;
    const qint64 m_byteBudget;
    qint64 m_bytes = 0;
    std::list<QString> m_recency; // most recently used first
    QHash<QString, Entry> m_entries;
    QHash<QString, QDateTime> m_failures;
};
