#pragma once

#include "model/KVSettings.h"

#include <QString>
#include <QStringList>

class KVPresetPopUpButton;

/// What the main editor needs of the application's shared state and services: the list of
/// photos to process and the settings (both read and changed in place), the open panel, the batch
/// start, the file manager and the font panel. The application delegate provides them.
class KVEditorHost
{
public:
    virtual ~KVEditorHost() = default;

    virtual QStringList &pathsToProcess() = 0;
    /// The watermark stack and the five settings objects: one value for the life of the editor.
    virtual KVSettings &settings() = 0;
    /// Whether the Start button may be pressed; by default, whenever photos are listed.
    virtual bool canStartProcessing() { return !pathsToProcess().isEmpty(); }
    virtual void showOpenPanel() = 0;
    virtual void startProcessing() = 0;
    /// Shows the file selected in the desktop's file manager.
    virtual void selectFileInFileViewer(const QString &path) = 0;
    /// The user has turned the watermarks on: the first time ever, the watermark quick tour runs.
    virtual void showWatermarkQuickTourIfFirstTime() { }
    /// The editor's preset pop-up has been made: the application fills it and answers its
    /// choices from now on. The editor keeps owning it.
    virtual void attachPresetsPopUp(KVPresetPopUpButton *) { }
    /// Whether the font panel is open; it then shows the font of the selected watermark, which
    /// the editor sets with `setPanelFont` (a PostScript name, a size in pixels) when another
    /// watermark is selected.
    virtual bool isFontPanelVisible() const { return false; }
    virtual void setPanelFont(const QString &postScriptName, double size)
    {
        Q_UNUSED(postScriptName);
        Q_UNUSED(size);
    }
};
