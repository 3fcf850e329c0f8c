#pragma once

#include "model/KVPresetConfiguration.h"

#include <QString>

/// What the preset store asks of the application that holds the live configuration. The store
/// tells the application about its changes through its signals; the application delegate
/// implements this, tests use a fake.
class KVPresetStoreDelegate
{
public:
    virtual ~KVPresetStoreDelegate() = default;

    /// The configuration a saved preset takes: the watermark stack, the five settings and the
    /// remembered output folder.
    virtual KVPresetConfiguration currentConfiguration() const = 0;

    /// Whether the main editor exists. Without it the store announces no preset list, selection
    /// or application of a preset, and settings changes only mark the preset as edited.
    virtual bool hasEditor() const = 0;
};
