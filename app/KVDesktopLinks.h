#pragma once

class QString;
class QUrl;

/// Handing Korvane's web pages and output folders to the desktop, from links, menu commands and
/// buttons.
namespace KVDesktopLinks {

/// Opens `address` in the desktop's browser. When nothing opens it (no browser answers, or the
/// address is not a valid one), an alert says so and shows the address, so that a link never does
/// nothing in silence. True when the page was opened. Main thread.
bool openPage(const QUrl &address);

/// Shows the file or folder at `path` in the desktop's file manager. When nothing shows it, an
/// alert says so and names the path, so that the user still learns where it is. True when it was
/// shown. Main thread.
bool showInFileManager(const QString &path);

} // namespace KVDesktopLinks
