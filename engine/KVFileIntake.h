#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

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
};

/// The one way photos come into a batch, from the open panel, drops, the desktop or the command
/// line: files and folders become the photos of the supported types (by name) among them.
/// Folders are walked at every depth, hidden entries included; linked folders are not entered, so
/// a link that points back up cannot make the walk endless. Any thread; touches only the disk.
namespace KVFileIntake {

/// The type identifiers of the photos a batch takes ("public.jpeg" ...).
QStringList supportedFileTypes();

/// Takes in `paths` (files and folders) with the given accepted type identifiers.
KVFileIntakeResult takeIn(const QStringList &paths, const QStringList &supportedTypes = supportedFileTypes());

/// The number of frames of a GIF image; none when it cannot be told.
std::optional<int> gifFrameCount(const QString &path);

} // namespace KVFileIntake
