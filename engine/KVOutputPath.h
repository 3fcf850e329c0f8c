#pragma once

#include "engine/KVOutputReservations.h"
#include "model/KVRenameSettings.h"

#include <QMap>
#include <QString>

#include <optional>

/// Where one output file of a batch is written: the numbered name of the rename setting, the
/// sub-folder that mirrors the source's place below the folder the user added, and a free name.
namespace KVOutputPath {

/// The longest file name, in bytes on disk, that the file systems take.
constexpr qsizetype maximumFileNameBytes = 255;

/// The numbered base name of the rename setting for a file number: the number zero-padded by
/// `numberFormat`, joined with the base name as prefix or suffix. "/" and NUL in the base name
/// become "_", and a base name too long for a file name is cut, never the number.
QString determineNewFileNameWithFileNumber(const KVRenameSettings &settings, qint64 number);

/// `base` followed by `tail` as one file name of at most 255 bytes on disk; the base is cut at a
/// character boundary when needed.
QString fittedFileName(const QString &base, const QString &tail);

/// What the output path of one source depends on.
struct Request
{
    QString imagePath;
    qint64 serialNumber = 0;
    QString outputDirectoryPath;
    KVRenameSettings renameSettings;
    /// The folders the user added (keys), each mapped to its output sub-folder (the last path
    /// component of the value names the sub-folder inside the output folder).
    QMap<QString, QString> rootFoldersDictionary;
};

/// The output path for the source with the extension (empty: none). Sources below an added folder
/// go to the same relative place inside that folder's output sub-folder, which is created; others
/// go straight into the output folder. A taken name gets " 2", " 3", ... before the extension. The
/// path is reserved in `reservations`, so no other source of the batch gets it. None when the
/// sub-folder cannot be created.
std::optional<QString> determineOutputPathWithPathExtension(
    const Request &request, const QString &extension, KVOutputReservations &reservations);

} // namespace KVOutputPath
