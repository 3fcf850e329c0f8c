#pragma once

namespace platform::vipsRuntime {

/// Starts libvips once per process with the settings Korvane needs. The first call writes state
/// the whole process shares (the environment, the allocator's settings), so it belongs on the main
/// thread before any other thread exists (`imageLibraries::startOnMainThread`); later calls, from
/// any thread, only answer whether it started. The settings:
/// - the operation cache off (files can change between runs, and the batch must see them fresh);
/// - untrusted loaders blocked (only the well-known raster loaders may read user files);
/// - a small thread count per image, since several images are processed at once (the
///   VIPS_CONCURRENCY environment variable still wins);
/// - the C allocator kept from handing each image buffer back to the system: buffers of up to
///   64 MB are reused from the heap instead of being mapped, faulted in and zeroed afresh for every
///   photo, and the threads share a few heaps instead of one each (unless GLIBC_TUNABLES says
///   otherwise).
/// Returns false when libvips cannot start; callers then treat every image as unreadable.
bool ensureStarted();

/// Releases what libvips keeps for the calling thread (its pixel buffers, among others); the
/// thread may use libvips again afterwards. For long-lived threads between pieces of work.
void releaseThreadState();

} // namespace platform::vipsRuntime
