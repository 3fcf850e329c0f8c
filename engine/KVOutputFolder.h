#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class KVOutputReservations;

/// Where a batch writes: the folder the user chose, or a new sub-folder of it named after the
/// settings in use when the chosen folder already holds something; and, inside it, one folder
/// per folder the user added.
namespace KVOutputFolder {

/// "[Watermark + Resize]" from the names of the settings in use, "[unchanged]" with none. A "/"
/// in a name cannot be part of a folder name and becomes "-".
QString joinedName(const QStringList &settingNames);

/// Whether the folder holds anything that is not hidden; false when it cannot be listed.
bool holdsVisibleItems(const QString &folder);

/// The output folder inside `chosenFolder`: the chosen folder itself when it holds nothing visible;
/// otherwise the first free one of "<chosen>/<joined name>", "<chosen>/<joined name> 2",
/// "<chosen>/<joined name> 3" ..., created through `reservations` (which records it). None when
/// that folder cannot be created.
std::optional<QString> outputFolder(
    const QString &chosenFolder, const QStringList &settingNames, KVOutputReservations &reservations);

/// Gives every folder the user added its own output sub-folder inside `outputFolder`, named after
/// the added folder, with " 2", " 3" ... when an earlier one took the name: each key is mapped to
/// "<output folder>/<its last component>[ n]".
void assignRootFolders(QMap<QString, QString> &rootFolders, const QString &outputFolder);

} // namespace KVOutputFolder
