/*
 * Routes every event handed over to the process-wide recorder. Each static `sendEvent` builds an
 * `Event` and passes it to `handle` on `shared()`. Under `m_mutex`, `handle` stamps whether
 * statistics are enabled and copies the listener list. It then writes the `describe` line only for
 * recorded events and calls each copied listener outside the lock. The enabled flag, the
 * application id and key, the listener list and the token counter all share that one mutex.
 */
#include "platform/UsageStatistics.h"

#include "platform/PlatformLog.h"

#include <QStringList>
#include <QtDebug>

namespace platform {

UsageStatistics &UsageStatistics::shared()
{
    // A function-local static is built on the first call only, and its initialisation is
    // thread-safe, so every caller gets the same recorder.
    static UsageStatistics statistics;
    return statistics;
}

void UsageStatistics::setEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

bool UsageStatistics::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void UsageStatistics::setApplicationId(const QString &applicationId)
{
    std::lock_guard lock(m_mutex);
    m_applicationId = applicationId;
}

QString UsageStatistics::applicationId() const
{
    std::lock_guard lock(m_mutex);
    return m_applicationId;
}

void UsageStatistics::setApplicationKey(const QString &applicationKey)
{
    std::lock_guard lock(m_mutex);
    m_applicationKey = applicationKey;
}

QString UsageStatistics::applicationKey() const
{
    std::lock_guard lock(m_mutex);
    return m_applicationKey;
}

void UsageStatistics::sendEvent(const QString &name, const QVariantMap &parameters)
{
    shared().handle(Event {name, parameters, QString(), false, false});
}

void UsageStatistics::sendEvent(const QString &name, const QString &value)
{
    shared().handle(Event {name, QVariantMap(), value, true, false});
}

UsageStatistics::Token UsageStatistics::addListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    // Tokens start at 1 and grow by one per listener added, so removing one token never removes
    // another listener. A token that was never handed out, or was already removed, matches nothing
    // and is ignored.
    const Token token = m_nextToken++;
    m_listeners.emplace_back(token, std::move(listener));
    return token;
}

void UsageStatistics::removeListener(Token token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [token](const auto &entry) { return entry.first == token; });
}

QString UsageStatistics::describe(const Event &event)
{
    QString line = QStringLiteral("Usage statistics: ") + event.name;
    if (event.isStringEvent)
        return line + QStringLiteral(" \"") + event.stringValue + u'"';
    QStringList parameters;
    // QVariantMap iterates in key order, which gives the alphabetical order: {b: 2, a: 1} on event
    // "n" gives "Usage statistics: n a=1, b=2".
    for (auto it = event.parameters.cbegin(); it != event.parameters.cend(); ++it)
        parameters << it.key() + u'=' + it.value().toString();
    if (!parameters.isEmpty())
        line += u' ' + parameters.join(QStringLiteral(", "));
    return line;
}

void UsageStatistics::handle(Event event)
{
    // The listeners are copied so that they run after the lock is released. A listener can then
    // call addListener, removeListener or sendEvent without locking the non-recursive mutex twice.
    // A listener removed after the copy still receives this one event.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_mutex);
        event.wasRecorded = m_enabled;
        for (const auto &entry : m_listeners)
            listeners.push_back(entry.second);
    }
    if (event.wasRecorded)
        qCInfo(lcPlatform).noquote() << describe(event);
    for (const Listener &listener : listeners)
        listener(event);
}

} // namespace platform
