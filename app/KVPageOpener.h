#pragma once

class QUrl;

/// Opening Korvane's web pages from its links and menu commands.
namespace KVPageOpener {

/// Opens `address` in the desktop's browser. When nothing opens it (no browser answers, or the
/// address is not a valid one), an alert says so and shows the address, so that a link never does
/// nothing in silence. True when the page was opened. Main thread.
bool openPage(const QUrl &address);

} // namespace KVPageOpener
