#pragma once

#include <QStringList>

/// What the main window needs of the application: the number of photos listed (for its title),
/// whether a batch runs (drops are refused then), where dropped files go, and the quit questions.
/// The application delegate provides it; every call comes on the main thread.
class KVMainWindowHost
{
public:
    virtual ~KVMainWindowHost() = default;

    virtual qint64 photoCount() const = 0;
    virtual bool isProcessing() const = 0;
    /// Takes dropped files and folders in (paths on this computer, never empty).
    virtual void takeInDroppedItems(const QStringList &paths) = 0;
    /// Asks the quit questions and quits when they allow it; false when the user cancelled.
    virtual bool requestQuit() = 0;
};
