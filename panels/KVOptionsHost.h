#pragma once

#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"

/// What the option panels need of the application's shared state: the watermark stack and the
/// five settings objects (read and written in place, one object each for the life of the
/// editor), and the delayed preview rebuild. The application delegate provides them; tests give
/// a plain holder. Main thread only.
class KVOptionsHost
{
public:
    virtual ~KVOptionsHost() = default;

    virtual const KVWatermarkList &watermarks() const = 0;
    virtual KVResizeSettings &resizeSettings() = 0;
    virtual KVOptimizeSettings &optimizeSettings() = 0;
    virtual KVFormatSettings &formatSettings() = 0;
    virtual KVMetadataSettings &metadataSettings() = 0;
    virtual KVRenameSettings &renameSettings() = 0;

    /// Asks for the preview to be rebuilt half a second from now; a later request within that
    /// time replaces the earlier one, so a burst of edits gives one rebuild.
    virtual void requestPreviewRebuild() = 0;
};
