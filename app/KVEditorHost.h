#pragma once

#include <QString>
#include <QStringList>

/// What the main editor needs of the application's shared state and services: the list of
/// photos to process (read and changed in place), the open panel, the batch start, questions to
/// the user and the file manager. The application delegate implements it.
class KVEditorHost
{
public:
    /// The answer to a question: 1000 for the first button, 1001 for the second; whether the
    /// suppression box was ticked.
    struct AlertAnswer
    {
        qint64 response = 0;
        bool suppressionChecked = false;
    };

    virtual ~KVEditorHost() = default;

    virtual QStringList &pathsToProcess() = 0;
    virtual void showOpenPanel() = 0;
    virtual void startProcessing() = 0;
    /// A warning question with the given (already localised) texts; an empty
    /// `suppressionTitle` shows no check box.
    virtual AlertAnswer runSuppressibleAlert(const QString &title, const QString &info,
        const QStringList &buttons, const QString &suppressionTitle) = 0;
    /// Shows the file selected in the desktop's file manager.
    virtual void selectFileInFileViewer(const QString &path) = 0;
};
