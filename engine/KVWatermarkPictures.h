#pragma once

#include "model/KVWatermark.h"
#include "platform/Image.h"

#include <QSize>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

/// The pictures of one batch's image watermarks, each read from its file (or stored copy) once for
/// the whole batch instead of once per photo, and decoded only as large as it is drawn.
///
/// The batch's settings snapshot owns one; every worker asks it at once (it is thread-safe; a
/// worker that needs a picture being read waits for it). Watermarks are told apart by identity, so
/// ask only with the snapshot's own watermarks, which live as long as it does. A picture's reads are
/// kept in memory: its header, its decoded pixels at the largest size asked so far (JPEG pictures
/// are decoded reduced, while that still covers the size), and the few marks last made from it.
class KVWatermarkPictures
{
public:
    /// The picture's upright size; none when neither its stored copy nor its file can be read.
    std::optional<QSize> pictureSize(const KVWatermark &watermark);

    /// The picture, upright, scaled to `size` exactly; none when it cannot be read or scaled.
    std::optional<platform::Image> picture(const KVWatermark &watermark, const QSize &size);

private:
    struct Entry;
    Entry &entryFor(const KVWatermark &watermark);

    std::mutex m_mutex;
    std::map<const KVWatermark *, std::shared_ptr<Entry>> m_entries;
};
