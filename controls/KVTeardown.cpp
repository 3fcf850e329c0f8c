/*
 * Cuts every connection from each descendant of `owner` to `owner` itself, so no child signal
 * reaches a half-destroyed widget.
 */
#include "controls/KVTeardown.h"

#include <QObject>

namespace KVTeardown {

void disconnectDescendants(QObject *owner)
{
    for (QObject *descendant : owner->findChildren<QObject *>())
        QObject::disconnect(descendant, nullptr, owner, nullptr);
}

} // namespace KVTeardown
