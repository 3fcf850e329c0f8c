#include "platform/TemporaryOutputFile.h"

#include "platform/Files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TemporaryOutputFile::TemporaryOutputFile(const QString &targetPath)
    : m_targetPath(targetPath)
{
    const QString folder = Files::deletingLastPathComponent(targetPath);
    // A hidden name, short enough for any target name, that no other writer uses.
    const QString stem = Files::lastPathComponent(targetPath).left(40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            QStringLiteral("%1/.%2.%3.kvtmp")
                .arg(folder, stem)
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const int descriptor =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            m_path = candidate;
            m_descriptor = descriptor;
            return;
        }
        if (errno != EEXIST) {
            m_error = systemError();
            return;
        }
    }
    m_error = QStringLiteral("no free temporary name");
}

TemporaryOutputFile::~TemporaryOutputFile()
{
    if (!m_committed)
        discard();
}

int TemporaryOutputFile::releaseDescriptor()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

bool TemporaryOutputFile::closeDescriptor()
{
    if (m_descriptor < 0)
        return true;
    const int result = ::close(m_descriptor);
    m_descriptor = -1;
    if (result != 0)
        m_error = systemError();
    return result == 0;
}

bool TemporaryOutputFile::commit()
{
    if (m_path.isEmpty() || m_committed)
        return false;
    if (!closeDescriptor()) {
        discard();
        return false;
    }
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_targetPath).constData())
        != 0) {
        m_error = systemError();
        discard();
        return false;
    }
    m_committed = true;
    return true;
}

void TemporaryOutputFile::discard()
{
    closeDescriptor();
    if (!m_path.isEmpty() && !m_committed)
        ::unlink(QFile::encodeName(m_path).constData());
    if (!m_committed)
        m_path.clear();
}

} // namespace platform
