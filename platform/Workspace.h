#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

/// The desktop's file manager and browser, as far as Korvane needs them: showing a file or folder
/// selected in its folder, and opening a web page.
namespace Workspace {

/// Asks the desktop's file manager to show the item at `path` selected in its folder (the
/// freedesktop FileManager1 service on the session bus); when no file manager answers, opens the
/// folder that holds the item. False when neither worked.
bool selectFile(const QString &path);

/// Makes `selectFile` hand its paths to `revealer` instead of the desktop (an empty function
/// restores the desktop). For tests.
void setRevealerForTesting(std::function<bool(const QString &path)> revealer);

/// Opens `url` with the desktop's default application for it (a web page in the browser). False
/// when the address is not valid or nothing could open it.
bool openURL(const QUrl &url);

/// Makes `openURL` hand its addresses to `opener` instead of the desktop (an empty function
/// restores the desktop). For tests.
void setURLOpenerForTesting(std::function<bool(const QUrl &url)> opener);

} // namespace Workspace

} // namespace platform
