/*
 * Decodes photos for the preview on two worker threads and hands results to the main thread
 * through `loaded`. Requests share one pending slot and a generation counter: `load` replaces a
 * request not yet started, `cancel` drops it, and both raise the generation so older results are
 * dropped when posted and again on the main thread. `decode` checks the file and the size limits,
 * serves the last decoded picture again when file and target match, may post the embedded preview
 * first, then decodes a thumbnail at the frame's device size, turned upright.
 */
#include "editor/KVPreviewLoader.h"

#include "editor/KVPreviewView.h"

#include "engine/KVPreviewHelper.h"
#include "engine/PhotoSizeLimit.h"
#include "platform/Files.h"
#include "platform/ImageSource.h"
#include "platform/MainThread.h"
#include "platform/VipsRuntime.h"

#include <QDateTime>

namespace {

using Outcome = KVPreviewLoader::Result::Outcome;

// Two workers let a new request start while an overtaken decode still runs.
constexpr int workerCount = 2;

} // namespace

KVPreviewLoader::KVPreviewLoader(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < workerCount; ++i)
        m_workers.emplace_back([this] { run(); });
}

KVPreviewLoader::~KVPreviewLoader()
{
    {
        // Under the lock no worker takes a job in between; `m_alive` turning false stops
        // main-thread callbacks already queued from emitting after the loader is gone.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
        *m_alive = false;
    }
    m_wake.notify_all();
    // Joining waits for a decode in progress; its result may still be queued but is never emitted.
    for (std::thread &worker : m_workers)
        worker.join();
}

quint64 KVPreviewLoader::load(const Request &request)
{
    std::lock_guard lock(m_mutex);
    // A request not yet taken is replaced, not queued, so only the newest is decoded; the returned
    // generation tags this request's results.
    m_pending = std::make_pair(++m_generation, request);
    // Both workers wake; the one that swaps the job out leaves the slot empty, so the other waits
    // again.
    m_wake.notify_all();
    return m_generation;
}

quint64 KVPreviewLoader::latestGeneration() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void KVPreviewLoader::cancel()
{
    std::lock_guard lock(m_mutex);
    // Decodes in progress keep running, but the raised generation makes `post` drop what they
    // produce.
    m_pending.reset();
    ++m_generation;
}

void KVPreviewLoader::run()
{
    for (;;) {
        std::optional<std::pair<quint64, Request>> job;
        {
            std::unique_lock lock(m_mutex);
            // Stopping wins over a pending job, so the destructor never waits for a new decode.
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
            if (m_stopping)
                break;
            job.swap(m_pending);
        }
        const quint64 generation = job->first;
        // Posts the embedded preview under this job's generation and answers whether the job is
        // still the latest; `decode` uses the answer to give up early or to skip caching.
        const auto showProvisional = [this, generation](std::optional<Result> &&provisional) {
            if (provisional) {
                provisional->generation = generation;
                post(std::move(*provisional));
            }
            return latestGeneration() == generation;
        };
        // Both workers share `m_lastDecoded`, which guards itself with its own mutex.
        Result result = decode(job->second, &m_lastDecoded, showProvisional);
        result.generation = generation;
        post(std::move(result));
        // A decode's buffers would otherwise stay with this thread until the next one.
        platform::vipsRuntime::releaseThreadState();
    }
}

void KVPreviewLoader::post(Result &&result)
{
    std::lock_guard lock(m_mutex);
    // Generations only grow, so a result with an older one is never wanted again.
    if (result.generation != m_generation)
        return; // a newer request came in meanwhile
    const std::shared_ptr<bool> alive = m_alive;
    platform::mainThread::post([this, alive, result = std::move(result)] {
        // The loader may have gone, or a newer request may have come in, since.
        if (*alive && result.generation == latestGeneration())
            Q_EMIT loaded(result);
    });
}

QImage KVPreviewLoader::LastDecoded::find(const Decoded &key) const
{
    std::lock_guard lock(m_mutex);
    // Modification time and file size are in the key, so a file rewritten in place is decoded
    // again.
    if (m_decoded && m_decoded->path == key.path && m_decoded->modified == key.modified
        && m_decoded->fileSize == key.fileSize && m_decoded->target == key.target)
        return m_decoded->image;
    return {};
}

void KVPreviewLoader::LastDecoded::keep(const Decoded &decoded)
{
    std::lock_guard lock(m_mutex);
    m_decoded = decoded;
}

KVPreviewLoader::Result KVPreviewLoader::decode(const Request &request)
{
    // Without a cache or a preview callback: the photo is decoded in full each time.
    return decode(request, nullptr, {});
}

KVPreviewLoader::Result KVPreviewLoader::decode(const Request &request, LastDecoded *last,
    const std::function<bool(std::optional<Result> &&)> &showProvisional)
{
    Result result;
    result.path = request.path;
    const std::optional<platform::Files::FileStatus> file = platform::Files::status(request.path);
    // A directory or other non-regular entry counts as an unsupported format; a path without
    // status counts as missing.
    if (!file || !file->isRegularFile) {
        result.outcome = file ? Outcome::unsupportedFormat : Outcome::missingFile;
        return result;
    }
    const std::optional<platform::ImageSource> source = platform::ImageSource::open(request.path);
    // An unreadable source or empty size returns the outcome as constructed.
    if (!source)
        return result;
    const QSize upright = source->info().uprightSize();
    if (upright.isEmpty())
        return result;
    result.format = source->info().format;
    // Tested on the upright size before any resize, so a photo too large to decode is refused even
    // when the resize would shrink it.
    if (!PhotoSizeLimit::allows(upright)) {
        result.outcome = Outcome::photoTooLarge;
        result.pixelSize = upright;
        result.requestedSize = upright;
        return result;
    }
    // `pixelSize` is the resized size the batch composites at, not the decode size.
    const QSize pixelSize = request.resize ? KVPreviewHelper::targetSize(*request.resize, upright) : upright;
    result.requestedSize =
        request.resize ? KVPreviewHelper::requestedSize(*request.resize, upright) : upright;
    if (!PhotoSizeLimit::allows(pixelSize)) {
        result.outcome = Outcome::tooLarge;
        result.pixelSize = pixelSize;
        return result;
    }
    // Decode no larger than the frame the canvas shows the photo in, in the stored layout.
    QSize target = pixelSize;
    // Without a view size the photo is decoded at the full resized size.
    if (!request.viewSize.isEmpty()) {
        const QRectF frame =
            KVPreviewView::fittedFrame(QSizeF(pixelSize), QRectF(QPointF(0, 0), QSizeF(request.viewSize)));
        target =
            KVPreviewView::frameDeviceSize(frame.size(), request.devicePixelRatio).expandedTo(QSize(1, 1));
    }
    // A rebuild after a settings change usually shows the same file in the same frame: the
    // picture decoded last time serves again.
    const Decoded key {request.path, file->modified, file->size, target, {}};
    if (const QImage kept = last ? last->find(key) : QImage(); !kept.isNull()) {
        result.outcome = Outcome::photo;
        result.image = kept;
        result.pixelSize = pixelSize;
        return result;
    }
    if (showProvisional) {
        if (const std::optional<platform::Image> preview = source->embeddedPreview()) {
            // The embedded preview is upright already.
            const std::optional<platform::Image> scaled = preview->scaled(target.width(), target.height());
            Result provisional = result;
            provisional.outcome = Outcome::photo;
            provisional.image = scaled ? scaled->toQImage() : QImage();
            provisional.pixelSize = pixelSize;
            provisional.provisional = true;
            // Once overtaken, the full decode is skipped; the partial result returned is dropped
            // by `post`, its generation no longer being the latest.
            if (!provisional.image.isNull() && !showProvisional(std::move(provisional)))
                return result; // overtaken: not worth the full decode
        }
    }
    const int orientation = source->info().orientation;
    // Orientations 5 to 8 swap width and height, so the thumbnail is asked for in the stored
    // layout: an 800 by 600 target is requested as 600 by 800, then turned.
    const bool sideways = orientation >= 5 && orientation <= 8;
    const std::optional<platform::Image> reduced = source->thumbnail(sideways ? target.transposed() : target);
    std::optional<platform::Image> shown = reduced ? reduced->oriented(orientation) : std::nullopt;
    // The thumbnail may come back at another size; it is scaled to the exact target.
    if (shown && shown->size() != target)
        shown = shown->scaled(target.width(), target.height());
    QImage image = shown ? shown->toQImage() : QImage();
    if (image.isNull())
        return result;
    // Kept only while the request is still the latest: an overtaken decode that ends late must not
    // push out the picture of the photo shown.
    if (last && (!showProvisional || showProvisional(std::nullopt))) {
        Decoded decoded = key;
        decoded.image = image;
        last->keep(decoded);
    }
    result.outcome = Outcome::photo;
    result.image = std::move(image);
    result.pixelSize = pixelSize;
    return result;
}
