/*
 * Asks the desktop to open the address; when that fails, shows a warning alert with the address in
 * its display form and returns false.
 */
#include "app/KVPageOpener.h"

#include "app/Alerts.h"
#include "model/Localizer.h"
#include "platform/StringFormat.h"
#include "platform/Workspace.h"

#include <QUrl>

namespace KVPageOpener {

bool openPage(const QUrl &address)
{
    if (platform::Workspace::openURL(address))
        return true;
    runAlert(Localizer::localizedStringForKey(QStringLiteral("alert.cannotOpenPage.title")),
        platform::formatString(Localizer::localizedStringForKey(QStringLiteral("alert.cannotOpenPage.info")),
            {address.toDisplayString()}),
        KVAlertStyle::warning);
    return false;
}

} // namespace KVPageOpener
