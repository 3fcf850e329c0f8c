#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QUrl;

/// File names as the file system keeps them, and as Korvane holds them.
///
/// On Linux a file name is a string of bytes, commonly UTF-8 but not necessarily so: a card
/// written by an old camera or a copy from another system may carry names in Latin-1 or plain
/// garbage, and those photos are as much the user's as any other. Korvane holds paths as
/// `QString`; these functions turn the file system's bytes into a path and back without loss:
/// valid UTF-8 is decoded as UTF-8, and each byte that is not part of a valid sequence becomes
/// the lone surrogate U+DC80..U+DCFF, which `toNative` turns back into that byte. Qt's own
/// conversion (what `QFile`, `QFileInfo` and `QDir` use) replaces such bytes and loses the name,
/// so every place the path of a photo, of a folder the user added or of an output crosses to or
/// from the operating system goes through these two: folder listings (`Files::folderEntries`),
/// the command line, drops, open, stat, rename (`Files`, `TemporaryOutputFile`), the file names
/// handed to libvips, exiv2, libjpeg and the optimiser, and Qt's image readers, which get an open
/// device (`Files::openRegularFile`) instead of a name. A name is shown to a person through
/// `readable`. Pure functions; any thread.
namespace platform::NativePaths {

/// The path a file-system name or path of `bytes` stands for.
QString fromNative(QByteArrayView bytes);
/// The bytes to hand to the file system for `path`; `fromNative` of them gives `path` again.
QByteArray toNative(const QString &path);
/// The command line a process was started with, each argument as `fromNative` gives it.
QStringList fromNativeArguments(int argc, const char *const *argv);
/// The path as a person reads it: every byte that is not UTF-8 shown as U+FFFD.
QString readable(const QString &path);
/// The local file a "file:" URL names, its percent-encoded bytes kept; empty when the URL names
/// no local file.
QString fromLocalFileUrl(const QUrl &url);
/// The "file:" URL of an absolute path, every byte of its name kept.
QUrl toLocalFileUrl(const QString &path);

} // namespace platform::NativePaths
