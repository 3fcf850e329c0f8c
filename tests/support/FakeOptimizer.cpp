/*
 * Builds an executable shell script in a temporary folder and reads back what its runs leave
 * there. The constructor writes the script from the behaviour. Each run records its arguments in
 * calls/call-<pid>, and a run ended by SIGTERM also leaves a .terminated marker. calls() parses
 * the records and terminations() counts the markers, so both should be read after the runs being
 * checked have ended.
 */
#include "support/FakeOptimizer.h"

#include <QDir>
#include <QFile>

FakeOptimizer::FakeOptimizer(const Behaviour &behaviour)
{
    const QString calls = m_dir.file(QStringLiteral("calls"));
    QDir().mkpath(calls);
    // Each call writes its arguments, one per line, to a file of its own, then waits in the
    // background so that SIGTERM reaches the trap at once.
    QString script = QStringLiteral(
        "#!/bin/sh\n"
        "record=\"%1/call-$$\"\n"
        "trap '[ -n \"$child\" ] && kill \"$child\"; touch \"$record.terminated\"; exit 143' TERM\n"
        "printf '%s\\n' \"$@\" > \"$record.tmp\" && mv \"$record.tmp\" \"$record\"\n")
                         .arg(calls);
    if (!behaviour.appendToFile.isEmpty()) {
        // `for last` walks every argument, so $last ends up as the final one, which is the file
        // that gets the text appended.
        script += QStringLiteral("for last; do :; done\nprintf '%s' '%1' >> \"$last\"\n")
                      .arg(QString::fromLatin1(behaviour.appendToFile));
    }
    if (behaviour.seconds > 0)
        script += QStringLiteral("sleep %1 &\nchild=$!\nwait $child\n").arg(behaviour.seconds);
    script += QStringLiteral("exit %1\n").arg(behaviour.exitCode);
    m_path = m_dir.write(QStringLiteral("optimizer"), script.toUtf8());
    // Owner-only read, write and execute; without the execute bit the script could not be started
    // as a program.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QStringList> FakeOptimizer::calls() const
{
    QList<QStringList> result;
    const QDir folder(m_dir.file(QStringLiteral("calls")));
    for (const QString &name : folder.entryList({QStringLiteral("call-*")}, QDir::Files, QDir::Name)) {
        // Skips a record that is still being written and the termination markers, since only the
        // renamed record is complete.
        if (name.endsWith(QStringLiteral(".tmp")) || name.endsWith(QStringLiteral(".terminated")))
            continue;
        QString text = QString::fromUtf8(testsupport::readFile(folder.filePath(name)));
        // Drops the newline that printf wrote after the last argument, so that split gives no
        // empty last entry: arguments a and b are stored as "a\nb\n" and read back as ["a", "b"].
        text.chop(1);
        result.append(text.split(u'\n'));
    }
    return result;
}

int FakeOptimizer::terminations() const
{
    return int(QDir(m_dir.file(QStringLiteral("calls")))
                   .entryList({QStringLiteral("*.terminated")}, QDir::Files)
                   .size());
}
