/*
 * Orders photos by serial number: start resets progress, waitForTurn blocks until every earlier
 * position has ended, and endTurn advances m_next, absorbing positions that ended early. All state
 * sits under m_mutex; each change wakes waiters.
 */
#include "engine/KVPhotoOrderTurns.h"

#include <chrono>

void KVPhotoOrderTurns::start(qint64 firstSerialNumber, qint64 count)
{
    {
        const std::lock_guard lock(m_mutex);
        m_first = firstSerialNumber;
        m_count = count;
        m_next = 0;
        m_endedAhead.clear();
    }
    m_turnEnded.notify_all();
}

std::optional<qint64> KVPhotoOrderTurns::positionOf(qint64 serialNumber) const
{
    qint64 position = 0;
    // Example: first 10 and count 3 give serial 12 position 2 and serial 13 none; the overflow
    // check stops a wrapped difference.
    if (serialNumber < m_first || __builtin_sub_overflow(serialNumber, m_first, &position)
        || position >= m_count)
        return std::nullopt;
    return position;
}

bool KVPhotoOrderTurns::waitForTurn(qint64 serialNumber, const std::function<bool()> &isCancelled)
{
    std::unique_lock lock(m_mutex);
    const std::optional<qint64> position = positionOf(serialNumber);
    if (!position)
        return true;
    while (*position > m_next) {
        if (isCancelled && isCancelled())
            return false;
        m_turnEnded.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void KVPhotoOrderTurns::endTurn(qint64 serialNumber)
{
    {
        const std::lock_guard lock(m_mutex);
        const std::optional<qint64> position = positionOf(serialNumber);
        if (!position || *position < m_next)
            return;
        if (*position > m_next) {
            m_endedAhead.insert(*position);
            return;
        }
        ++m_next;
        // Example: m_next 2 with {3, 4, 6} ended ahead; ending 2 moves m_next to 5, leaving {6}.
        while (!m_endedAhead.empty() && *m_endedAhead.begin() == m_next) {
            m_endedAhead.erase(m_endedAhead.begin());
            ++m_next;
        }
    }
    m_turnEnded.notify_all();
}
