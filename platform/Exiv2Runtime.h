#pragma once

#include <mutex>

namespace platform::exiv2Runtime {

/// Prepares exiv2 once per process for use from several threads at once: the XMP toolkit is
/// initialised up front with a lock that serialises its use (neither its lazy start nor its
/// parsing is thread-safe), reading of HEIF-family files is
/// switched on, and exiv2's own console messages are limited to errors. Call it before any exiv2 use.
void ensureStarted();

/// Holds the XMP toolkit for the calling thread while it lives. exiv2 takes the toolkit's lock only
/// to register a namespace, yet every XMP packet it writes registers anew (removes and adds) each
/// namespace it has learnt from the packets read so far; a packet read or written meanwhile on
/// another thread then fails with "Unregistered schema namespace URI", and its XMP would be lost.
/// So every call into exiv2 that reads or writes XMP (`XmpParser::decode` and `encode`,
/// `Image::readMetadata` and `writeMetadata`) is made while one is held. The lock is recursive, and
/// exiv2 takes it itself inside such calls.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lockXmpToolkit();

} // namespace platform::exiv2Runtime
