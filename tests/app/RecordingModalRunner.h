#pragma once

#include "app/KVModalWindowRunner.h"

#include <QDialog>
#include <QStringList>

#include <functional>

/// Stands in for the modal loops while it lives: records the object name of every window run
/// modally, calls `onRun` (when set) as the window would be showing, and returns at once.
class RecordingModalRunner : public KVModalWindowRunner
{
public:
    RecordingModalRunner() { KVModalWindowRunner::setCurrent(this); }
    ~RecordingModalRunner() override { KVModalWindowRunner::setCurrent(nullptr); }

    int runModalForWindow(QDialog &window) override
    {
        windows << window.objectName();
        if (onRun)
            onRun(window);
        return QDialog::Rejected;
    }

    QStringList windows;
    std::function<void(QDialog &)> onRun;
};
