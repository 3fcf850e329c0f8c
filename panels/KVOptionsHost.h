#pragma once

#include "model/KVSettings.h"

/// What the option panels need of the application's shared state: the watermark stack and the
/// five settings objects (read and written in place, one object each for the life of the
/// editor), and the delayed preview rebuild. The application delegate provides them; tests give
/// a plain holder. Main thread only.
class KVOptionsHost
{
public:
    virtual ~KVOptionsHost() = default;

    /// The shared settings, edited in place.
    virtual KVSettings &settings() = 0;

    /// Asks for the preview to be rebuilt half a second from now; a later request within that
    /// time replaces the earlier one, so a burst of edits gives one rebuild.
    virtual void requestPreviewRebuild() = 0;
};
