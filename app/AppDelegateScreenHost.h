/*
 * Declares one object that serves both the main window's and the success screen's host interfaces
 * by calling into a single AppDelegate.
 */
#pragma once

#include "app/KVMainWindowHost.h"
#include "app/KVSuccessHost.h"

class AppDelegate;

/// The main window's and the success screen's view of the application delegate.
class AppDelegateScreenHost : public KVMainWindowHost, public KVSuccessHost
{
public:
    // Keeps the delegate by reference; nothing is copied or created.
    explicit AppDelegateScreenHost(AppDelegate &delegate)
        : m_delegate(delegate)
    { }

    qint64 photoCount() const override;
    bool isProcessing() const override;
    void takeInDroppedItems(const QStringList &paths) override;
    bool requestQuit() override;

    bool hasEditor() const override;
    bool hasUnsavedPresetChanges() const override;
    bool isDefaultPresetCurrent() const override;
    bool saveCurrentPreset() override;
    int saveCurrentPresetAs() override;
    void runAlert(const QString &title, const QString &info, KVAlertStyle style) override;
    QList<KVPhotoOutcome> failedPhotos() const override;
    void keepOnlyFailedPhotos() override;
    void returnToEditor() override;

private:
    // Not owned: the delegate must outlive this host, since every method calls through this
    // reference.
    AppDelegate &m_delegate;
};
