#pragma once

#include "app/KVEditorHost.h"

class AppDelegate;

/// The main editor's view of the application delegate: the delegate's photo list, its open panel
/// and batch start, its font panel, and the desktop's file manager.
class AppDelegateEditorHost : public KVEditorHost
{
public:
    explicit AppDelegateEditorHost(AppDelegate &delegate)
        : m_delegate(delegate)
    { }

    QStringList &pathsToProcess() override;
    KVSettings &settings() override;
    bool canStartProcessing() override;
    void showOpenPanel() override;
    void startProcessing() override;
    void selectFileInFileViewer(const QString &path) override;
    void showWatermarkQuickTourIfFirstTime() override;
    void attachPresetsPopUp(KVPresetPopUpButton *button) override;
    bool isFontPanelVisible() const override;
    void setPanelFont(const QString &postScriptName, double size) override;

private:
    AppDelegate &m_delegate;
};
