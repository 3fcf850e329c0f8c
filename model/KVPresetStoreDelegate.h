#pragma once

#include "model/KVPresetConfiguration.h"

#include <QString>

/// What the preset store needs of the application that holds the live configuration and of its
/// main editor. The application delegate implements it; tests use a recording fake.
class KVPresetStoreDelegate
{
public:
    virtual ~KVPresetStoreDelegate() = default;

    /// The configuration a saved preset takes: the watermark stack, the five settings and the
    /// remembered output folder.
    virtual KVPresetConfiguration currentConfiguration() const = 0;

    /// Whether the main editor exists. Without it the store neither touches the preset pop-up
    /// nor applies a preset.
    virtual bool hasEditor() const = 0;
    /// Rebuilds the preset pop-up's menu from the store.
    virtual void fillPresetsMenu() = 0;
    /// Selects the pop-up item of the preset stored under `key` (the default preset's item shows
    /// the localised "defaultPresetName").
    virtual void selectPreset(const QString &key) = 0;
    /// Applies the current preset (the one "currentPresetName" names) to the live settings.
    virtual void loadCurrentPreset() = 0;
    /// Lets the editor recompute whether Start can be pressed.
    virtual void updateStartButtonState() = 0;
};
