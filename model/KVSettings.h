#pragma once

#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"

/// The watermark stack and the five settings objects: what the editor edits, what a preset
/// stores and what a batch applies to every photo. A plain value; copying it shares the
/// watermarks (take an `independentCopy` to hand it to another thread).
///
/// The rules that say whether a setting changes anything live here and nowhere else.
struct KVSettings
{
    KVWatermarkList watermarks;
    KVResizeSettings resizeSettings;
    KVOptimizeSettings optimizeSettings;
    KVFormatSettings formatSettings;
    KVMetadataSettings metadataSettings;
    KVRenameSettings renameSettings;

    /// At least one watermark of the stack takes effect (`isCorrect`).
    bool anyWatermarkTakesEffect() const;
    /// Resize is on and its values are complete.
    bool resizeCounts() const;
    /// Metadata removal is on and drops at least one kind.
    bool metadataChangesSomething() const;
    /// At least one setting would change the photos: a watermark takes effect, resize counts, or
    /// optimise, format, metadata or rename is on.
    bool changesAnything() const;
    /// No setting changes pixels or metadata, but rename or optimise is on: the source file is
    /// copied to its output path instead of being decoded and written again.
    bool copiesInsteadOfRendering() const;

    /// A copy whose watermarks are copies too, owned by no view: they announce nothing.
    KVSettings independentCopy() const;
};
