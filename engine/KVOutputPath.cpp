#include "engine/KVOutputPath.h"

#include "platform/Files.h"
#include "platform/NativePaths.h"

#include <algorithm>

using platform::Files::appendingPathExtension;
using platform::Files::deletingLastPathComponent;
using platform::Files::deletingPathExtension;
using platform::Files::lastPathComponent;
using platform::Files::withoutTrailingSlashes;
using NumberFormat = KVRenameSettings::KVNumberFormat;

namespace KVOutputPath {

namespace {

// Room kept after a numbered base name for a collision counter and an extension.
constexpr qsizetype reservedTailBytes = 24;

QString paddedNumber(NumberFormat format, qint64 number)
{
    // Digits of fourDigits, threeDigits, twoDigits and oneDigit.
    static constexpr int widths[] = {4, 3, 2, 1};
    const qint64 index = std::clamp<qint64>(rawValue(format), 0, 3);
    const int width = widths[index];
    // Negative numbers count as small ones: their zeros come before the sign.
    const QString digits = QString::number(number);
    qsizetype zeros = 0;
    if (number <= 9)
        zeros = width - 1;
    else if (number <= 99)
        zeros = width - 2;
    else if (number <= 999)
        zeros = width - 3;
    return QString(std::max<qsizetype>(zeros, 0), u'0') + digits;
}

QString cleanedName(QString name)
{
    name.replace(u'/', u'_');
    name.replace(QChar(0), u'_');
    return name;
}

// The length of a file name as the file system counts it: in bytes, each one that a name not in
// UTF-8 brought along counting one.
qsizetype byteLength(const QString &text)
{
    return platform::NativePaths::toNative(text).size();
}

// The text cut to at most `bytes` bytes on disk at a character boundary.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (bytes <= 0)
        return QString();
    if (byteLength(text) <= bytes)
        return text;
    QString cut = text;
    while (!cut.isEmpty() && byteLength(cut) > bytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}

// "base.ext", then "base 2.ext", "base 3.ext", ...; no dot when there is no extension.
QString nameWithCounter(const QString &base, int counter, const QString &extension)
{
    QString tail = counter <= 1 ? QString() : QStringLiteral(" %1").arg(counter);
    if (!extension.isEmpty())
        tail += QLatin1Char('.') + extension;
    return fittedFileName(base, tail);
}

// The added folder the working path lies in (the longest match), or none.
std::optional<QString> rootFolderOf(const QString &workingPath, const QMap<QString, QString> &roots)
{
    std::optional<QString> best;
    for (auto it = roots.constBegin(); it != roots.constEnd(); ++it) {
        const QString key = withoutTrailingSlashes(it.key());
        if (key.isEmpty() || !workingPath.startsWith(key + QLatin1Char('/')))
            continue;
        if (!best || key.size() > withoutTrailingSlashes(*best).size())
            best = it.key();
    }
    return best;
}

} // namespace

QString fittedFileName(const QString &base, const QString &tail)
{
    const qsizetype room = maximumFileNameBytes - byteLength(tail);
    return cutToBytes(base, room) + tail;
}

QString determineNewFileNameWithFileNumber(const KVRenameSettings &settings, qint64 number)
{
    const QString digits = paddedNumber(settings.numberFormat, number);
    if (!settings.name)
        return digits;
    const qsizetype room = maximumFileNameBytes - reservedTailBytes - byteLength(digits);
    const QString name = cutToBytes(cleanedName(*settings.name), room);
    return settings.digitsPosition == KVRenameSettings::KVDigitsPosition::prefix ? digits + name
                                                                                 : name + digits;
}

std::optional<QString> determineOutputPathWithPathExtension(
    const Request &request, const QString &extension, KVOutputReservations &reservations)
{
    QString workingPath = request.imagePath;
    if (request.renameSettings.isRenameEnabled()) {
        const QString name = determineNewFileNameWithFileNumber(request.renameSettings, request.serialNumber);
        workingPath = deletingLastPathComponent(request.imagePath) + QLatin1Char('/')
            + appendingPathExtension(name, extension);
    }
    const QString outputFolder = withoutTrailingSlashes(request.outputDirectoryPath);

    if (const std::optional<QString> root = rootFolderOf(workingPath, request.rootFoldersDictionary)) {
        const QString relative = workingPath.mid(withoutTrailingSlashes(*root).size() + 1);
        const QString relativeFolder = deletingLastPathComponent(relative);
        const QString base = lastPathComponent(deletingPathExtension(relative));
        QString folder =
            outputFolder + QLatin1Char('/') + lastPathComponent(request.rootFoldersDictionary.value(*root));
        if (!relativeFolder.isEmpty())
            folder += QLatin1Char('/') + relativeFolder;
        const std::lock_guard lock(reservations.mutex());
        if (!reservations.createFolderIfNeeded(folder))
            return std::nullopt;
        return reservations.reserveUniquePath([&](int counter) {
            return folder + QLatin1Char('/') + nameWithCounter(base, counter, extension);
        });
    }

    const QString base = lastPathComponent(deletingPathExtension(workingPath));
    return reservations.reserveUniquePath([&](int counter) {
        return outputFolder + QLatin1Char('/') + nameWithCounter(base, counter, extension);
    });
}

} // namespace KVOutputPath
