#pragma once

#include "model/KVResizeSettings.h"
#include "platform/PixelFormat.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// Decodes the editor's preview photo off the main thread, at the resolution the canvas needs.
///
/// A request names a photo, the resize setting to apply (when resizing is on and correct) and the
/// canvas's size. The photo is decoded with shrink-on-load (a JPEG at 1/2, 1/4 or 1/8 of its size
/// as long as that still covers the frame it is shown in), turned upright and scaled to exactly
/// the frame's device pixels, so the canvas only copies it; the result also carries the photo's full pixel
/// size, upright and resized as the batch composites it, which the canvas's geometry uses.
///
/// A photo whose full decode takes long (HEIC) is shown first from the small preview embedded in
/// it: a provisional result, scaled to the same frame, followed by the full one.
///
/// Two worker threads decode, one request each, so that a selection made while a long decode of
/// an earlier one runs (a HEIC photo takes seconds) starts at once; only the latest request waits
/// when both are busy. `loaded` is emitted (on the main thread) for the latest request only.
/// Results of earlier requests are dropped, and a request overtaken after its provisional result
/// is not decoded in full.
class KVPreviewLoader : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path;
        /// The resize to apply; none when resizing is off or incomplete.
        std::optional<KVResizeSettings> resize;
        /// The canvas's size in points and its device pixels per point: the photo is decoded at
        /// the size of the frame it is shown in there.
        QSize viewSize;
        double devicePixelRatio = 1;
    };

    struct Result
    {
        enum class Outcome {
            photo,
            missingFile, ///< no file at the path
            unsupportedFormat, ///< not an image that can be read, or damaged
            photoTooLarge, ///< the photo itself is beyond what the engine processes
            tooLarge, ///< the photo resized would be beyond what the engine processes
        };
        quint64 generation = 0;
        QString path;
        Outcome outcome = Outcome::unsupportedFormat;
        /// The photo as shown, upright, at the frame's device pixels; 8-bit sRGB.
        QImage image;
        /// The photo's pixel format as decoded. An RGB photo is shown as its file holds its
        /// samples, in its own colour space.
        platform::PixelFormat format;
        /// The photo's pixel size, upright and resized; for a photo too large, the size that is.
        QSize pixelSize;
        /// The size the resize asks for, as the editor names it: `pixelSize`, except that a side
        /// the resize makes 0 or negative stays so (the batch refuses such a resize; the photo
        /// is shown at 1 pixel for it).
        QSize requestedSize;
        /// The image is the embedded preview scaled up; the full one follows for this request.
        bool provisional = false;
    };

    explicit KVPreviewLoader(QObject *parent = nullptr);
    ~KVPreviewLoader() override;

    /// Queues the request in place of any that waits; returns its generation.
    quint64 load(const Request &request);
    /// The generation of the latest request (0 before any).
    quint64 latestGeneration() const;
    /// Forgets waiting and running requests: nothing is emitted for them.
    void cancel();

    /// The decode itself, on the calling thread.
    static Result decode(const Request &request);

Q_SIGNALS:
    void loaded(const KVPreviewLoader::Result &result);

private:
    /// The picture decoded last, kept by the worker thread.
    struct Decoded
    {
        QString path;
        QDateTime modified;
        qint64 fileSize = 0;
        QSize target;
        QImage image;
    };

    /// `showProvisional`, when given, receives the provisional result (or none, when only asked)
    /// and answers whether the request is still the latest.
    /// The picture decoded last, shared by the workers.
    class LastDecoded
    {
    public:
        /// The picture kept for `key` (same file, unchanged, same size); null when none is.
        QImage find(const Decoded &key) const;
        void keep(const Decoded &decoded);

    private:
        mutable std::mutex m_mutex;
        std::optional<Decoded> m_decoded;
    };

    static Result decode(const Request &request, LastDecoded *last,
        const std::function<bool(std::optional<Result> &&)> &showProvisional);
    void post(Result &&result);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<quint64, Request>> m_pending;
    quint64 m_generation = 0;
    bool m_stopping = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    LastDecoded m_lastDecoded;
    std::vector<std::thread> m_workers;
};
