#pragma once

#include <QtGlobal>

struct KVSettings;

/// Records the usage events of a batch start, when the user allowed statistics: the number of
/// photos and watermarks, then one event per watermark (or one for none) and one for each of
/// resize, optimise, metadata, format and rename with its state and choices.
void sendBatchStatistics(const KVSettings &settings, qint64 photoCount);
