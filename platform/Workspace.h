#pragma once

#include <QString>

#include <functional>

namespace platform {

/// The desktop's file manager, as far as Korvane needs it: showing a file or folder selected in
/// its folder.
namespace Workspace {

/// Asks the desktop's file manager to show the item at `path` selected in its folder (the
/// freedesktop FileManager1 service on the session bus); when no file manager answers, opens the
/// folder that holds the item. False when neither worked.
bool selectFile(const QString &path);

/// Makes `selectFile` hand its paths to `revealer` instead of the desktop (an empty function
/// restores the desktop). For tests.
void setRevealerForTesting(std::function<bool(const QString &path)> revealer);

} // namespace Workspace

} // namespace platform
