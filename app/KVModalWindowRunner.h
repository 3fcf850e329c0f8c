#pragma once

class QDialog;

/// Runs a window application-modally: `runModalForWindow` returns when the window closes, however
/// it closes (its buttons, Escape or the close box), with the dialog's result code.
///
/// Every modal window of the application (the welcome window, the quick tour) goes through
/// `current()`, so tests can record the showings without meeting a modal loop. Main thread only.
class KVModalWindowRunner
{
public:
    virtual ~KVModalWindowRunner() = default;
    virtual int runModalForWindow(QDialog &window) = 0;

    /// The runner in use: the dialog's own modal loop unless one was installed.
    static KVModalWindowRunner &current();
    /// Installs a runner (not owned); null restores the dialog's own loop.
    static void setCurrent(KVModalWindowRunner *runner);
};

/// The real runner: the dialog's own event loop, application-modal.
class KVDialogModalRunner : public KVModalWindowRunner
{
public:
    int runModalForWindow(QDialog &window) override;
};
