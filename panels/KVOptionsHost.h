#pragma once

#include "model/KVSettings.h"

#include <QSizeF>
#include <QString>

#include <optional>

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

    /// The size, in pixels, of the photo the preview's watermarks are placed on: the selected photo
    /// upright and resized as the batch composites it (its full size, whatever resolution the
    /// preview shows it at), or the placeholder's size in points while no photo is selected. None
    /// while the preview shows nothing usable. The watermark panels' proportional toggles measure
    /// against it.
    virtual std::optional<QSizeF> previewPhotoSize() const { return std::nullopt; }

    /// The path of the photo selected in the gallery; none without one. The image watermark
    /// panel fits a newly chosen image inside that photo.
    virtual std::optional<QString> selectedPhotoPath() const { return std::nullopt; }

    /// Asks the user, modally, for one picture for an image watermark: files only, of the types
    /// the application accepts. None when cancelled (and without a dialog, as here).
    virtual std::optional<QString> chooseWatermarkImageFile() { return std::nullopt; }

    /// Tells the user something in a modal alert with one "button-ok" button: informational, or a
    /// warning when `isWarning`. Without a window to show it in, nothing is shown (as here).
    virtual void showAlert(const QString &title, const QString &info, bool isWarning)
    {
        Q_UNUSED(title);
        Q_UNUSED(info);
        Q_UNUSED(isWarning);
    }
};
