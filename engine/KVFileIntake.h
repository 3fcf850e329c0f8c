#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

/// Why the intake left a file or folder out.
enum class KVSkipReason {
    /// A file handed in by name that is not named like a photo.
    notNamedLikePhoto,
    /// Named like an image of a type a batch does not process (".heif").
    unsupportedType,
    /// An animated GIF image.
    animated,
    /// A pipe, socket or device named like a photo: reading it could block for ever.
    notRegularFile,
    /// A photo that cannot be opened for reading (no permission).
    unreadableFile,
    /// A folder that cannot be listed.
    unreadableFolder,
    /// A folder Korvane wrote photos into, inside a folder handed in.
    outputFolder,
};

/// A file or folder the intake left out, with why, also in words.
struct KVSkippedPath
{
    QString path;
    KVSkipReason reason;
    /// The reason as the user reads it, from the string table.
    QString description;
};

/// What the file intake made of the paths handed to it.
struct KVFileIntakeResult
{
    /// The photos taken, in the order met (a folder's photos at every depth), each once.
    QStringList acceptedPaths;
    /// Each folder handed in that held anything, less trailing slashes, mapped to itself.
    QMap<QString, QString> rootFolders;
    /// Animated GIF images, which a batch cannot process.
    QStringList refusedAnimations;
    /// Paths at which nothing exists.
    QStringList missingPaths;
    /// What was left out, in the order met: every file handed in by name that is not taken, the
    /// files in folders that are named like photos but cannot be taken (animated GIFs, types a
    /// batch does not process, pipes and devices, photos that cannot be opened), the folders that
    /// cannot be listed and the output folders not entered.
    QList<KVSkippedPath> skippedPaths;
};

/// The one way photos come into a batch, from the open panel, drops, the desktop or the command
/// line: files and folders become the photos of the supported types (by name) among them.
/// Folders are walked at every depth, hidden entries included; linked folders are not entered, so
/// a link that points back up cannot make the walk endless. Only regular files that can be opened
/// for reading are taken (a pipe named like a photo would block its reader), and a file reached
/// under several spellings ("x", "./x", a link to it) is taken once, under the first. A name whose
/// bytes are not UTF-8 is taken like any other (see `platform::NativePaths`).
///
/// A walk does not enter the folders Korvane writes photos into, so earlier outputs inside an
/// added folder are not processed again: the output folders made by Korvane (which carry its
/// mark) and the output folders named for the batch to come. An output folder handed in itself
/// is taken whole. Folders the user made are always entered. Any thread; touches only the disk.
namespace KVFileIntake {

/// The type identifiers of the photos a batch takes ("public.jpeg" ...).
QStringList supportedFileTypes();

/// Takes in `paths` (files and folders) with the given accepted type identifiers; `outputFolders`
/// are the folders the batch to come writes into, when they are known.
KVFileIntakeResult takeIn(const QStringList &paths, const QStringList &supportedTypes = supportedFileTypes(),
    const QStringList &outputFolders = {});

/// The number of frames of a GIF image; none when it cannot be told.
std::optional<int> gifFrameCount(const QString &path);

} // namespace KVFileIntake
