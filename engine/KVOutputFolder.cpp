#include "engine/KVOutputFolder.h"

#include "engine/KVOutputReservations.h"
#include "platform/Files.h"

#include <QDir>

namespace KVOutputFolder {

QString joinedName(const QStringList &settingNames)
{
    if (settingNames.isEmpty())
        return QStringLiteral("[unchanged]");
    QString joined = QLatin1Char('[') + settingNames.join(QStringLiteral(" + ")) + QLatin1Char(']');
    joined.replace(QLatin1Char('/'), QLatin1Char('-'));
    return joined;
}

bool holdsVisibleItems(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    // Hidden items (a leading dot) do not count: a folder holding only those is used directly.
    return !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

std::optional<QString> outputFolder(
    const QString &chosenFolder, const QStringList &settingNames, KVOutputReservations &reservations)
{
    if (!holdsVisibleItems(chosenFolder))
        return chosenFolder;
    const QString name = joinedName(settingNames);
    QString candidate = platform::Files::appendingPathComponent(chosenFolder, name);
    for (int counter = 2; platform::Files::fileExists(candidate); ++counter)
        candidate = platform::Files::appendingPathComponent(
            chosenFolder, QStringLiteral("%1 %2").arg(name).arg(counter));
    if (!reservations.createFolderIfNeeded(candidate))
        return std::nullopt;
    return candidate;
}

void assignRootFolders(QMap<QString, QString> &rootFolders, const QString &outputFolder)
{
    const QStringList keys = rootFolders.keys();
    for (const QString &key : keys) {
        const QString first =
            platform::Files::appendingPathComponent(outputFolder, platform::Files::lastPathComponent(key));
        QString candidate = first;
        for (int counter = 2; rootFolders.values().contains(candidate); ++counter)
            candidate = QStringLiteral("%1 %2").arg(first).arg(counter);
        rootFolders[key] = candidate;
    }
}

} // namespace KVOutputFolder
