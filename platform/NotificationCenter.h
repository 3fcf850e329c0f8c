#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace platform {

/// One posted notification: its name, the object that posted it (compared by identity only,
/// never dereferenced by the centre) and its user info.
struct Notification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

/// Named notifications delivered synchronously, on the posting thread, to every observer that
/// matches the name (an empty name matches all) and the sender (null matches any), in the order
/// the observers were added. Observers may be added and removed from any thread and from inside
/// a delivery; an observer removed during a delivery is not called afterwards.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;
    using Token = std::uint64_t;

    /// The process-wide centre on which the application's changes travel.
    static NotificationCenter &defaultCenter();

    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    Token addObserver(const QString &name, const void *sender, Handler handler);
    /// As above; the observer is removed when `owner` is destroyed.
    Token addObserver(QObject *owner, const QString &name, const void *sender, Handler handler);
    void removeObserver(Token token);
    /// Removes every observer that `owner` added.
    void removeObservers(QObject *owner);

    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});
    void post(const Notification &notification);

private:
    struct Observer
    {
        Token token;
        QString name;
        const void *sender;
        const QObject *owner;
        Handler handler;
        QMetaObject::Connection ownerConnection;
        bool removed = false;
    };

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    Token m_nextToken = 1;
};

} // namespace platform
