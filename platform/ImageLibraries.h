#pragma once

namespace platform::imageLibraries {

/// Starts libvips and exiv2 with the settings Korvane needs (`vipsRuntime::ensureStarted`,
/// `exiv2Runtime::ensureStarted`), for a program that loads or writes images.
///
/// Starting them writes state the whole process shares and that the C library does not guard
/// against other threads: libvips writes its home folder into the environment (while a thread
/// reading the environment, to find the time zone for instance, may then read freed memory) and
/// the allocator is tuned. So every program calls this first in `main`, on its main thread, before
/// it makes any thread, a `QApplication` included (its platform plugin may start threads of its
/// own); after it, nothing in Korvane writes the environment. The later `ensureStarted` calls
/// from workers then only read what was set up here.
void startOnMainThread();

} // namespace platform::imageLibraries
