/*
 * Commits typed text by clearing the focus; does nothing without focus.
 */
#include "app/KVTypedEdits.h"

#include <QApplication>
#include <QWidget>

void commitTypedEdits()
{
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
}
