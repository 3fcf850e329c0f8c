/*
 * Adapts a TemporaryOutputFile into a stdio stream (glibc fopencookie) and a libvips custom
 * target, both writing through the file and passing it as the callbacks' user pointer, so the file
 * must outlive the stream or target.
 */
#include "platform/OutputFileStreams.h"

#include <cerrno>
#include <unistd.h>

namespace platform::outputFileStreams {

namespace {

TemporaryOutputFile &fileOf(void *user)
{
    return *static_cast<TemporaryOutputFile *>(user);
}

ssize_t writeStdio(void *user, const char *data, size_t length)
{
    // A stdio stream takes 0, never a negative count, for a failed write.
    return fileOf(user).write(data, qint64(length)) ? ssize_t(length) : 0;
}

int closeStdio(void *)
{
    // Closing the stream leaves the file open for its owner to close.
    return 0;
}

gint64 writeTarget(VipsTargetCustom *, const void *data, gint64 length, void *user)
{
    return fileOf(user).write(data, length) ? length : -1;
}

gint64 readTarget(VipsTargetCustom *, void *buffer, gint64 length, void *user)
{
    ssize_t count = 0;
    do
        count = ::read(fileOf(user).descriptor(), buffer, size_t(length));
    while (count < 0 && errno == EINTR);
    return count;
}

gint64 seekTarget(VipsTargetCustom *, gint64 offset, int whence, void *user)
{
    return ::lseek(fileOf(user).descriptor(), off_t(offset), whence);
}

int endTarget(VipsTargetCustom *, void *)
{
    return 0;
}

} // namespace

std::FILE *openStdio(TemporaryOutputFile &file)
{
    // With no read or seek callbacks the stream is write-only; the result is null when the stream
    // cannot be made.
    return fopencookie(&file, "w", cookie_io_functions_t {nullptr, writeStdio, nullptr, closeStdio});
}

vips::VTarget vipsTarget(TemporaryOutputFile &file)
{
    VipsTargetCustom *target = vips_target_custom_new();
    g_signal_connect(target, "write", G_CALLBACK(writeTarget), &file);
    g_signal_connect(target, "read", G_CALLBACK(readTarget), &file);
    g_signal_connect(target, "seek", G_CALLBACK(seekTarget), &file);
    g_signal_connect(target, "end", G_CALLBACK(endTarget), &file);
    return vips::VTarget(VIPS_TARGET(target));
}

} // namespace platform::outputFileStreams
