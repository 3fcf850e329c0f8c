#pragma once

#include "app/Alerts.h"
#include "engine/KVPhotoOutcome.h"

#include <QList>
#include <QString>

/// What the success screen needs of the application: the preset it may offer to save, the alert
/// about skipped photos and why each was skipped, the photo list it trims to the failed photos,
/// and the way back to the editor. The application delegate provides it; every call comes on the
/// main thread.
class KVSuccessHost
{
public:
    virtual ~KVSuccessHost() = default;

    /// Whether the editor exists, without which no preset can be saved.
    virtual bool hasEditor() const = 0;
    virtual bool hasUnsavedPresetChanges() const = 0;
    virtual bool isDefaultPresetCurrent() const = 0;
    /// Stores the settings under the current preset; false when refused or not written.
    virtual bool saveCurrentPreset() = 0;
    /// Asks for a new preset name and stores the settings under it: 1 when stored, else 0.
    virtual int saveCurrentPresetAs() = 0;
    virtual void runAlert(const QString &title, const QString &info, KVAlertStyle style) = 0;
    /// The photos the batch could not process, in the order they were reported, with the reasons.
    virtual QList<KVPhotoOutcome> failedPhotos() const = 0;
    /// Leaves only the photos the batch could not process listed.
    virtual void keepOnlyFailedPhotos() = 0;
    /// The gallery shows the photos still listed and the editor comes back.
    virtual void returnToEditor() = 0;
};
