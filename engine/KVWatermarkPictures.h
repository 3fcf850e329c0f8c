#pragma once

#include "engine/WatermarkPicture.h"
#include "model/KVWatermark.h"
#include "platform/Image.h"

#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

/// The pictures of one batch's image watermarks, each read from its file (or stored copy) once for
/// the whole batch instead of once per photo, and decoded only as large as it is drawn.
///
/// The batch's settings snapshot owns one; every worker asks it at once (it is thread-safe; a
/// worker that needs a picture another one is decoding waits for it, but not past its own
/// cancel). Watermarks are told apart by identity, so ask only with the snapshot's own watermarks,
/// which live as long as it does. A picture's reads are kept in memory: its header, its decoded
/// pixels at the largest size asked so far (at most twice the size asked, decoded as a stream and
/// reduced while decoding where the type allows), the few marks last made whole from it, and why
/// it cannot be drawn once that is known, so that a damaged picture is decoded only once.
class KVWatermarkPictures
{
public:
    /// The picture's upright size; none when it cannot be read or is too large (`problem` says which).
    std::optional<QSize> pictureSize(const KVWatermark &watermark);

    /// How much of a scaled picture is computed when it is asked for.
    enum class Computing {
        /// All of it, at once; it is kept for the next photos that draw it at the same size.
        whole,
        /// None of it: a lazy image that computes only the part that is drawn, each time it is
        /// drawn. For a mark that shows only in part, so that its memory follows the photo's size
        /// rather than its own.
        whereDrawn,
    };

    /// The picture, upright, scaled to `size` exactly, computed as `computing` says. None when it
    /// cannot be had (`problem` says why), and once `isCancelled`, asked while this call waits for
    /// the picture, decodes it or computes it, answers true.
    std::optional<platform::Image> picture(
        const KVWatermark &watermark, const QSize &size,
        const std::function<bool()> &isCancelled = [] { return false; },
        Computing computing = Computing::whole);

    /// Why the picture cannot be drawn, as far as it has been read; none while nothing is known
    /// against it.
    std::optional<watermarkPicture::Problem> problem(const KVWatermark &watermark);

private:
    struct Entry;
    Entry &entryFor(const KVWatermark &watermark);

    std::mutex m_mutex;
    std::map<const KVWatermark *, std::shared_ptr<Entry>> m_entries;
};
