#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

/// Turns taken in the order of a batch's photos, so that output names are handed out in the order
/// the photos were given, whatever order the workers reach their reservations in: when `a.jpg`
/// and `a.png` both become JPEG, the one given first is the one named `a.jpg`, in every run.
///
/// The batch starts the turns with its first serial number and photo count; photo n then waits in
/// `waitForTurn` until each photo before it has ended its turn, and ends its own once it holds
/// its name (or knows it will not need one). Serial numbers outside the started range, and every
/// number before `start`, never wait. The queue starts operations in photo order, so the photos a
/// turn waits for are already running, and they end their turns before anything else that is long.
/// Any thread.
class KVPhotoOrderTurns
{
public:
    /// Turns for `count` photos numbered from `firstSerialNumber` on; none has ended yet.
    void start(qint64 firstSerialNumber, qint64 count);

    /// Waits until every photo numbered before `serialNumber` has ended its turn. False, at once,
    /// when `isCancelled` answers true while waiting (asked every few milliseconds).
    bool waitForTurn(qint64 serialNumber, const std::function<bool()> &isCancelled);

    /// Ends the turn of `serialNumber`; ending it again changes nothing.
    void endTurn(qint64 serialNumber);

private:
    /// The photo's place in the batch; none when it takes no turn.
    std::optional<qint64> positionOf(qint64 serialNumber) const;

    std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    qint64 m_first = 0;
    qint64 m_count = 0;
    /// Every photo before this place has ended its turn.
    qint64 m_next = 0;
    /// Photos after `m_next` that ended their turns early.
    std::set<qint64> m_endedAhead;
};
