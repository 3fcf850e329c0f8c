#include "support/ProcessStateWatch.h"

#include "support/TestSupport.h"

#include <QFile>

namespace testsupport {

ProcessStateWatch::ProcessStateWatch(const TempDir &dir)
    : m_notesPath(dir.file(QStringLiteral("process-state-writes.txt")))
{ }

QProcessEnvironment ProcessStateWatch::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVANE_STATE_WATCH_LIBRARY));
    base.insert(QStringLiteral("KORVANE_STATE_WATCH_LOG"), m_notesPath);
    // The test program set this when it started libvips; a session has none, and libvips writes it.
    base.remove(QStringLiteral("VIPSHOME"));
    // A sanitized program wants its run-time library loaded first; the preloaded one only passes
    // calls on.
    const QString sanitizer = base.value(QStringLiteral("ASAN_OPTIONS"));
    base.insert(QStringLiteral("ASAN_OPTIONS"),
        sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    return base;
}

QStringList ProcessStateWatch::notes() const
{
    QFile file(m_notesPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ProcessStateWatch::notesBesideOtherThreads() const
{
    QStringList beside;
    for (const QString &note : notes())
        if (!note.endsWith(QStringLiteral(" threads=1")))
            beside << note;
    return beside;
}

} // namespace testsupport
