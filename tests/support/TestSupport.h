#pragma once

#include <QByteArray>
#include <QList>
#include <QPalette>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QTimer;

namespace testsupport {

/// A temporary folder removed at the end of the test.
class TempDir
{
public:
    TempDir();
    /// Removes the folder with everything in it, names that are not UTF-8 included.
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    QString path() const { return m_dir.path(); }
    /// The path of `name` inside the folder.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    /// Writes bytes to `name` inside the folder (parent folders created) and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

/// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();

private:
    const char *m_name;
    bool m_hadValue;
    QByteArray m_oldValue;
};

/// While it lives, the calling thread is held to the files' permissions also when the tests run as
/// root: root's privilege of reading and listing what the permissions refuse (its effective
/// capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH) is set aside, and given back at the end.
/// Tests of files made unreadable with chmod use it, since they may run as root.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;

private:
    bool m_lowered = false;
};

/// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

/// Delivers the pending layout requests, and those they post in turn, until a round delivers none:
/// then every widget stands where the user sees it. A size hint that changes climbs one parent
/// per round (a label's new text reaches its box, then the column that holds the box), so one
/// round can leave a geometry half laid out. False when the layouts still asked for more after
/// `maxRounds` rounds.
bool settleLayouts(int maxRounds = 100);

/// Runs `steps` from inside the application's own event loop (`QCoreApplication::exec`), as a
/// user's clicks and drags arrive, and returns when they are done; false when they did not return
/// to the loop within `timeoutMs`.
bool runInEventLoop(const std::function<void()> &steps, int timeoutMs = 60000);

/// Calls `action` once, from whichever event loop runs (a modal window's own loop included), as
/// soon as `condition` holds: for answering a window once it shows. Looks every millisecond while
/// the returned timer lives.
std::unique_ptr<QTimer> once(std::function<bool()> condition, std::function<void()> action);

/// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);

/// Moves a file to `target`, a path given as the file system's bytes (which need not be UTF-8),
/// making the missing folders of it; false when it cannot. Tests make photos whose names are not
/// UTF-8 with it, without the code under test.
bool moveToNativePath(const QString &file, const QByteArray &target);
/// The names in a folder given as bytes, as the file system keeps them, sorted.
QList<QByteArray> nativeNamesIn(const QByteArray &folder);

/// The palette of a dark desktop theme, for pictures of windows under it.
QPalette darkDesktopPalette();

} // namespace testsupport
