#include "app/KVDesktopLinks.h"

#include "app/Alerts.h"
#include "model/Localizer.h"
#include "platform/StringFormat.h"
#include "platform/Workspace.h"

#include <QUrl>

namespace KVDesktopLinks {

namespace {

/// Tells the user that `subject` could not be handed to the desktop, with the alert's keys.
void alertThatNothingAnswered(const char *titleKey, const char *infoKey, const QString &subject)
{
    runAlert(text(titleKey), platform::formatString(text(infoKey), {subject}), KVAlertStyle::warning);
}

} // namespace

bool openPage(const QUrl &address)
{
    if (platform::Workspace::openURL(address))
        return true;
    alertThatNothingAnswered(
        "alert.cannotOpenPage.title", "alert.cannotOpenPage.info", address.toDisplayString());
    return false;
}

bool showInFileManager(const QString &path)
{
    if (platform::Workspace::selectFile(path))
        return true;
    alertThatNothingAnswered(
        "alert.cannotShowInFileManager.title", "alert.cannotShowInFileManager.info", path);
    return false;
}

} // namespace KVDesktopLinks
