#pragma once

#include "gallery/IndexSet.h"
#include "platform/Thumbnailer.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class KVThumbnailCache;

/// The gallery's serial thumbnail queue: one background thread makes one thumbnail at a time,
/// in the order they were asked for, stores each finished one in the cache (under the cache's
/// lock) and announces it on the main thread.
///
/// Requests for a path that is already queued or being made are merged (the item indexes to
/// refill are collected); a request withdrawn before its turn (its item left the screen, its
/// photo was removed) is dropped; after `withdrawAll()` (the gallery was cleared) nothing of the
/// earlier requests is stored any more. A file whose thumbnail cannot be made is remembered by
/// the cache as failed.
class KVThumbnailQueue : public QObject
{
    Q_OBJECT
public:
    /// Makes the finished thumbnail of a file on the queue's thread; a null image when it cannot.
    using Maker = std::function<QImage(const QString &path, qreal devicePixelRatio)>;

    /// The size of the finished thumbnails, in points.
    static constexpr qreal thumbnailWidth = 45;
    static constexpr qreal thumbnailHeight = 30;
    /// No side of a requested thumbnail exceeds this many points, whatever the photo's shape.
    static constexpr int maximumRequestSide = 360;

    static QString label() { return QStringLiteral("com.zendral.korvane.thumbnailQueue"); }

    /// The size to ask the thumbnailer for, in points: 45 wide when the upright photo is at most
    /// 3:2 wide (or portrait), else 30 high, the other side by the photo's aspect ratio, so that
    /// it covers 45 x 30. Quarter-turn orientations (5 to 8) swap width and height. None for a
    /// photo without area.
    static std::optional<QSize> thumbnailRequestSize(const platform::Thumbnailer::Header &header);
    /// The maker the gallery uses: header, request size, upright thumbnail at the device pixel
    /// ratio, cropped to 45 x 30 points.
    static QImage makeThumbnail(const QString &path, qreal devicePixelRatio);

    explicit KVThumbnailQueue(
        std::shared_ptr<KVThumbnailCache> cache, Maker maker = makeThumbnail, QObject *parent = nullptr);
    ~KVThumbnailQueue() override;

    std::shared_ptr<KVThumbnailCache> cache() const { return m_cache; }

    /// Queues a thumbnail of the file (as it was at `modified`) unless one is already queued or
    /// being made; `index` joins the item indexes announced with it.
    void request(const QString &path, qint64 index, qreal devicePixelRatio, const QDateTime &modified);
    /// Drops the queued request of the path (one being made still finishes).
    void withdraw(const QString &path);
    /// Drops every queued request; thumbnails already being made are not stored.
    void withdrawAll();

    /// Requests queued or being made.
    qint64 pendingCount() const;
    /// How many thumbnails the queue has made or tried to make (cache hits not counted).
    qint64 madeCount() const;

Q_SIGNALS:
    /// A thumbnail of the path is in the cache now; `indexes` are the items that asked for it.
    void thumbnailFinished(const QString &path, const IndexSet &indexes);

private:
    struct Request
    {
        IndexSet indexes;
        qreal devicePixelRatio = 1;
        QDateTime modified;
        quint64 generation = 0;
    };
    void workerLoop();
    void finish(const QString &path, const Request &request);

    std::shared_ptr<KVThumbnailCache> m_cache;
    Maker m_maker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_order;
    QHash<QString, Request> m_pending;
    std::optional<QString> m_inFlightPath;
    Request m_inFlight;
    quint64 m_generation = 0;
    qint64 m_made = 0;
    bool m_stopping = false;
    std::thread m_worker;
};
