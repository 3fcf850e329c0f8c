#pragma once

#include <QObject>

/// While it lives, the user's clicks, keys, wheel turns and touches are dropped before they reach
/// any window of the application; the windows still repaint and timers and other events go on.
///
/// For the moments when the application is busy on the user's behalf and no command may start
/// (a batch that is stopping), and for clearing away input that was made before a question was put
/// (`discardPendingInput`). Main thread only; blocks may nest.
class KVUserInputBlock : public QObject
{
    Q_OBJECT
public:
    KVUserInputBlock();
    ~KVUserInputBlock() override;

    /// Delivers what the window system holds for the application now, dropping the user's input
    /// among it: a click or key made before this call can no longer reach a window shown after it.
    static void discardPendingInput();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
