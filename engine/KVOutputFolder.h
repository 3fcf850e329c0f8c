#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class KVOutputReservations;

/// Where a batch writes: the folder the user chose, or a new sub-folder of it named after the
/// settings in use when the chosen folder already holds something; and, inside it, one folder
/// per folder the user added.
///
/// Every folder Korvane makes to write photos into carries a mark, a hidden empty file named
/// `markName`, so that it is known for what it is later: the file intake does not take earlier
/// outputs as new photos, and leftovers of a killed batch are found in it. A folder the user made
/// never gets the mark, nor one Korvane only made on the way to a folder it writes into (the
/// parents of a new output folder, say): a photo the user puts there later is the user's.
namespace KVOutputFolder {

/// The name of the hidden file that marks a folder Korvane made for its output.
inline constexpr char markName[] = ".korvane-output";

/// Marks a folder Korvane has just made to write photos into. A mark that cannot be written
/// leaves the folder an ordinary one.
void markAsMadeForOutput(const QString &folder);
/// Whether Korvane made the folder to write photos into (it carries the mark).
bool isMadeForOutput(const QString &folder);
/// Removes a folder Korvane made when nothing but its mark is left in it; false when it stays.
bool removeIfEmpty(const QString &folder);

/// Removes the temporary files that killed batches left in `folder` and in the output folders
/// Korvane made inside it, each searched with every folder below it, at any depth (see
/// `platform::TemporaryOutputFile::removeLeftovers`); an output folder is searched whole. Other
/// folders the user made inside `folder` are not searched: no batch writes into them unless
/// chosen. Returns how many were removed.
int removeLeftoverTemporaries(const QString &folder);

/// "[Watermark + Resize]" from the names of the settings in use, "[unchanged]" with none. A "/"
/// in a name cannot be part of a folder name and becomes "-".
QString joinedName(const QStringList &settingNames);

/// Whether the folder holds anything that is not hidden; false when it cannot be listed.
bool holdsVisibleItems(const QString &folder);

/// The output folder inside `chosenFolder`: the chosen folder itself when it holds nothing visible;
/// otherwise the first free one of "<chosen>/<joined name>", "<chosen>/<joined name> 2",
/// "<chosen>/<joined name> 3" ..., created through `reservations` (which records it). None when
/// that folder cannot be created. What killed batches left in the chosen folder is removed first
/// (`removeLeftoverTemporaries`).
std::optional<QString> outputFolder(
    const QString &chosenFolder, const QStringList &settingNames, KVOutputReservations &reservations);

/// Gives every folder the user added its own output sub-folder inside `outputFolder`, named after
/// the added folder, with " 2", " 3" ... when an earlier one took the name: each key is mapped to
/// "<output folder>/<its last component>[ n]".
void assignRootFolders(QMap<QString, QString> &rootFolders, const QString &outputFolder);

} // namespace KVOutputFolder
