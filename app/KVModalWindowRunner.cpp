#include "app/KVModalWindowRunner.h"

#include "app/KVUserInputBlock.h"

#include <QDialog>

namespace {

KVModalWindowRunner *installedRunner = nullptr;

} // namespace

KVModalWindowRunner &KVModalWindowRunner::current()
{
    static KVDialogModalRunner dialogRunner;
    return installedRunner ? *installedRunner : dialogRunner;
}

void KVModalWindowRunner::setCurrent(KVModalWindowRunner *runner)
{
    installedRunner = runner;
}

int KVDialogModalRunner::runModalForWindow(QDialog &window)
{
    // Input made before the window is shown was meant for what was there before it.
    KVUserInputBlock::discardPendingInput();
    window.setWindowModality(Qt::ApplicationModal);
    return window.exec();
}
