/*
 * Passes the main editor's requests on to the application delegate. Two requests go elsewhere:
 * revealing a file goes to the desktop's file manager, and font panel calls go to the delegate's
 * menu host.
 */
#include "app/AppDelegateEditorHost.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateMenuHost.h"
#include "app/KVDesktopLinks.h"
#include "app/KVPresetsPopUpController.h"

QStringList &AppDelegateEditorHost::pathsToProcess()
{
    // The editor gets a reference, so whatever it adds or removes changes the delegate's own photo
    // list.
    return m_delegate.m_pathsToProcess;
}

KVSettings &AppDelegateEditorHost::settings()
{
    return m_delegate.settings();
}

bool AppDelegateEditorHost::canStartProcessing()
{
    return m_delegate.canStartProcessing();
}

void AppDelegateEditorHost::showOpenPanel()
{
    m_delegate.showOpenPanel();
}

void AppDelegateEditorHost::startProcessing()
{
    m_delegate.startProcessing();
}

void AppDelegateEditorHost::selectFileInFileViewer(const QString &path)
{
    KVDesktopLinks::showInFileManager(path);
}

void AppDelegateEditorHost::showWatermarkQuickTourIfFirstTime()
{
    m_delegate.showWatermarkQuickTourIfFirstTime();
}

void AppDelegateEditorHost::attachPresetsPopUp(KVPresetPopUpButton *button)
{
    m_delegate.presetsPopUp().setButton(button);
}

bool AppDelegateEditorHost::isFontPanelVisible() const
{
    // The panels are made after the editor, which may ask while it is being built.
    return m_delegate.m_menuHost && m_delegate.m_menuHost->fontPanels().isFontPanelVisible();
}

void AppDelegateEditorHost::setPanelFont(const QString &postScriptName, double size)
{
    // Without a menu host, the font is dropped.
    if (m_delegate.m_menuHost)
        m_delegate.m_menuHost->fontPanels().setPanelFont(postScriptName, size);
}
