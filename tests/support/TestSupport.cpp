/*
 * Gives tests a self-removing temporary folder, scoped environment and capability changes,
 * event-loop helpers and byte-level file operations. Each scoped type records in its constructor
 * what its destructor puts back. The event-loop helpers process events, run exec or start timers,
 * so they need the application object made in main.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/korvane-test-XXXXXX"))
{ }

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failure from throwing out of the destructor, and encodeName
    // hands over the file system's own bytes.
    std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    // Parent folders are made so a name like "photos/a.jpg" works; when the open fails nothing is
    // written, yet the path is still returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return path;
}

// m_hadValue tells an unset variable from one set to empty, which qgetenv returns alike; the name
// pointer is kept, not copied, so it must outlive the object.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name)
    , m_hadValue(qEnvironmentVariableIsSet(name))
    , m_oldValue(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_hadValue)
        qputenv(m_name, m_oldValue);
    else
        qunsetenv(m_name);
}

namespace {

// The capabilities of the calling thread, read or set through the kernel's own interface.
struct Capabilities
{
    // Version 3 pairs with its count of data words, and pid 0 means the calling thread.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

constexpr int overridingCapabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

} // namespace

FilePermissionsEnforced::FilePermissionsEnforced()
{
    Capabilities capabilities;
    if (!capabilities.read())
        return;
    for (int capability : overridingCapabilities)
        capabilities.data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    // When capset fails, m_lowered stays false and the destructor changes nothing.
    m_lowered = capabilities.write();
}

FilePermissionsEnforced::~FilePermissionsEnforced()
{
    Capabilities capabilities;
    if (!m_lowered || !capabilities.read())
        return;
    // Raised again from the permitted set, which was left as it was.
    for (int capability : overridingCapabilities) {
        const __u32 mask = CAP_TO_MASK(capability);
        // A capability comes back only when the permitted set holds it.
        capabilities.data[CAP_TO_INDEX(capability)].effective |=
            capabilities.data[CAP_TO_INDEX(capability)].permitted & mask;
    }
    capabilities.write();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Checked once more after expiry, so a condition met during the last pause still counts.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

namespace {

// Counts the layout requests delivered to any object of the main thread while it lives.
class LayoutRequestCounter : public QObject
{
public:
    LayoutRequestCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The bool adds 1 per layout request; returning false lets every event reach its target.
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace

bool settleLayouts(int maxRounds)
{
    const LayoutRequestCounter delivered;
    for (int round = 0; round < maxRounds; ++round) {
        const int before = delivered.count;
        // Requests posted while this round runs wait for the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Example: round one delivers two requests that post one more, round two delivers that
        // one, round three delivers none and returns true.
        if (delivered.count == before)
            return true;
    }
    return false;
}

bool runInEventLoop(const std::function<void()> &steps, int timeoutMs)
{
    bool done = false;
    bool late = false;
    QTimer::singleShot(0, [&] {
        steps();
        done = true;
        // The deadline has already called exit when late is set, so exit is called only once.
        if (!late)
            QCoreApplication::exit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        late = true;
        QCoreApplication::exit();
    });
    deadline.start(timeoutMs);
    QCoreApplication::exec();
    return done && !late;
}

std::unique_ptr<QTimer> once(std::function<bool()> condition, std::function<void()> action)
{
    auto timer = std::make_unique<QTimer>();
    QTimer *looking = timer.get();
    QObject::connect(
        looking, &QTimer::timeout, [looking, condition = std::move(condition), action = std::move(action)] {
            if (!condition())
                return;
            // Stopped before the action so a modal loop it opens cannot fire this check again.
            looking->stop();
            action();
        });
    timer->start(1);
    return timer;
}

bool moveToNativePath(const QString &file, const QByteArray &target)
{
    // Starting at index 1 skips the leading slash; for "/a/b/c.jpg" it makes "/a" then "/a/b", and
    // an mkdir on an existing folder just fails.
    for (qsizetype slash = target.indexOf('/', 1); slash > 0; slash = target.indexOf('/', slash + 1))
        ::mkdir(target.left(slash).constData(), 0777);
    return ::rename(QFile::encodeName(file).constData(), target.constData()) == 0;
}

QList<QByteArray> nativeNamesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(listing);
    }
    // readdir gives no set order, so names are sorted by bytes.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QPalette darkDesktopPalette()
{
    // Qt's button-and-window constructor fills the other roles from these two; four are then set
    // by hand.
    QPalette dark(QColor(53, 53, 53), QColor(35, 35, 35));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    return dark;
}

} // namespace testsupport
