#pragma once

#include "engine/KVPhotoOrderTurns.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

/// What one batch has claimed and created in its output folder: every output path handed out and
/// every folder made, under its own re-entrant lock.
///
/// The batch owns one for its whole run and hands it to each of its operations. Two operations
/// never receive the same output path, whether flat or in a mirrored sub-folder, and a stopped
/// batch removes exactly what it created, nothing else that was in the output folder. Any thread.
class KVOutputReservations
{
public:
    KVOutputReservations() = default;
    KVOutputReservations(const KVOutputReservations &) = delete;
    KVOutputReservations &operator=(const KVOutputReservations &) = delete;

    /// The re-entrant lock every reservation takes; hold it to make a folder and reserve a path
    /// in it as one step.
    std::recursive_mutex &mutex() const { return m_lock; }

    /// Reserves and returns the first free candidate: `candidate(1)`, then `candidate(2)`,
    /// `candidate(3)` and so on. A candidate is free when nothing exists at it and it has not been
    /// reserved before.
    QString reserveUniquePath(const std::function<QString(int counter)> &candidate);

    /// Gives up a reserved path whose name another program took before the output could be placed
    /// there: it is no longer one of the batch's outputs, so a stop never removes that program's
    /// file, and it stays reserved, so it is not handed out again.
    void giveUp(const QString &path);

    /// Makes sure a folder exists at the path, for photos to go into, creating missing parents.
    /// Every folder created is recorded; the one at the path is marked as made for output (see
    /// `KVOutputFolder`) when the batch created it, the parents it only made on the way are not.
    /// False when no folder can be had there (a file stands in the way, no permission).
    bool createFolderIfNeeded(const QString &path);

    /// The reserved output paths, in the order they were handed out.
    QStringList outputPaths() const;
    /// The folders created, in the order they were created (parents first).
    QStringList createdFolders() const;

    /// Removes the files at the reserved paths, then the created folders that hold nothing but
    /// their mark (deepest first), and forgets them all. Nothing else is touched.
    void removeCreatedItems();
    /// Forgets everything without touching the disk.
    void clear();

    /// The turns that hand out the names in the order of the batch's photos.
    KVPhotoOrderTurns &turns() { return m_turns; }

private:
    mutable std::recursive_mutex m_lock;
    QStringList m_outputPaths;
    QSet<QString> m_reserved;
    QStringList m_createdFolders;
    QSet<QString> m_markedFolders;
    KVPhotoOrderTurns m_turns;
};
