#include "app/KVModalWindowRunner.h"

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
    window.setWindowModality(Qt::ApplicationModal);
    return window.exec();
}
