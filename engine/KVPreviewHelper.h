#pragma once

#include "model/KVResizeSettings.h"
#include "platform/Image.h"

#include <QSize>
#include <QString>

#include <optional>

/// Resizing by the resize setting, shared by the batch and the preview, and the preview's
/// temporary files. Only class operations; never instantiated.
class KVPreviewHelper
{
public:
    KVPreviewHelper() = delete;

    /// The pixel size that `settings` give a photo of `photoSize` pixels (the upright photo being
    /// scaled, not the file's stored raster). Rounding is half away from zero; a value the resize
    /// type needs but lacks keeps the photo's size; every side is at least 1 and at most the
    /// largest side an image can have.
    static QSize targetSize(const KVResizeSettings &settings, const QSize &photoSize);
    /// The size `settings` ask for, as `targetSize` computes it but before a side below 1 is made
    /// 1: a width of 0 from a preset asks for 0 × 0. The batch refuses such a resize; the preview
    /// names the size it asks for.
    static QSize requestedSize(const KVResizeSettings &settings, const QSize &photoSize);

    /// `photo` (already upright) scaled with Lanczos to `targetSize`, or `photo` itself when it
    /// cannot be scaled. Whether resizing is switched on is the caller's concern.
    static platform::Image resizeCIImage(const platform::Image &photo, const KVResizeSettings &settings);

    /// The preview's own folder for temporary files inside the application folder, created when
    /// missing; none when there is no application folder or it cannot be created.
    static std::optional<QString> temporaryFilesFolder();

    /// Empties the temporary-files folder. Nothing outside it is touched: not the preset store,
    /// not the rest of the application folder, not the targets of links found inside it.
    static void clearTemporaryFiles();
};
