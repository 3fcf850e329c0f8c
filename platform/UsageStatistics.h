#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

/// Where usage-statistics events go. Korvane sends nothing over the network: while statistics
/// are enabled each event becomes one diagnostic line in the log, and while they are disabled the
/// event is dropped. Callers hand over every event either way; the enabled state decides.
///
/// Get the application's recorder with `shared()`; events are sent with the static `sendEvent`.
class UsageStatistics
{
public:
    /// One event as it was handed over.
    struct Event
    {
        QString name;
        QVariantMap parameters; ///< parameter name -> integer or string
        QString stringValue; ///< the single value of a string event
        bool isStringEvent = false;
        bool wasRecorded = false; ///< written to the log (statistics were enabled)
    };
    using Listener = std::function<void(const Event &)>;
    using Token = std::uint64_t;

    static UsageStatistics &shared();

    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setApplicationId(const QString &applicationId);
    QString applicationId() const;
    /// The application's key at the service; kept, never written anywhere.
    void setApplicationKey(const QString &applicationKey);
    QString applicationKey() const;

    static void sendEvent(const QString &name, const QVariantMap &parameters);
    static void sendEvent(const QString &name, const QString &value);

    /// Called with every event handed over, recorded or not; for tests and diagnostics.
    Token addListener(Listener listener);
    void removeListener(Token token);

    /// The log line of an event: "Usage statistics: <name> key=value, key=value" (keys in
    /// alphabetical order) or "Usage statistics: <name> \"value\"".
    static QString describe(const Event &event);

private:
    void handle(Event event);

    mutable std::mutex m_mutex;
    bool m_enabled = false;
    QString m_applicationId;
    QString m_applicationKey;
    std::vector<std::pair<Token, Listener>> m_listeners;
    Token m_nextToken = 1;
};

} // namespace platform
