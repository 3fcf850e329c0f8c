/*
 * Keeps observers as shared records in a mutex-guarded list; post copies out the matching ones
 * under the lock and calls them with it released, so a handler may add, remove or post without
 * deadlocking. Removal erases the record and sets its removed flag, which post rereads before each
 * call, so a record still held in a delivery's copy is skipped.
 */
#include "platform/NotificationCenter.h"

#include <QObject>

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Built on first use; the initialisation of a local static is thread-safe.
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter()
{
    // Cuts the owners' destroyed connections, whose lambdas hold this centre's pointer.
    for (const auto &observer : m_observers)
        QObject::disconnect(observer->ownerConnection);
}

NotificationCenter::Token NotificationCenter::addObserver(
    const QString &name, const void *sender, Handler handler)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    m_observers.push_back(
        std::make_shared<Observer>(Observer {token, name, sender, nullptr, std::move(handler), {}}));
    return token;
}

NotificationCenter::Token NotificationCenter::addObserver(
    QObject *owner, const QString &name, const void *sender, Handler handler)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    auto observer = std::make_shared<Observer>(Observer {token, name, sender, owner, std::move(handler), {}});
    if (owner)
        observer->ownerConnection =
            QObject::connect(owner, &QObject::destroyed, [this, token] { removeObserver(token); });
    m_observers.push_back(std::move(observer));
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_observers.begin(), m_observers.end(),
        [token](const auto &observer) { return observer->token == token; });
    if (it != m_observers.end()) {
        (*it)->removed = true;
        QObject::disconnect((*it)->ownerConnection);
        m_observers.erase(it);
    }
}

void NotificationCenter::removeObservers(QObject *owner)
{
    std::lock_guard lock(m_mutex);
    // Observers added without an owner hold null, so a null owner removes all of those.
    std::erase_if(m_observers, [owner](const auto &observer) {
        if (observer->owner != owner)
            return false;
        observer->removed = true;
        QObject::disconnect(observer->ownerConnection);
        return true;
    });
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    post(Notification {name, object, userInfo});
}

void NotificationCenter::post(const Notification &notification)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &observer : m_observers) {
            if ((observer->name.isEmpty() || observer->name == notification.name)
                && (!observer->sender || observer->sender == notification.object))
                matching.push_back(observer);
        }
    }
    // Observers added during this delivery are not in the copy and miss this notification.
    for (const auto &observer : matching) {
        bool removed = false;
        {
            std::lock_guard lock(m_mutex);
            removed = observer->removed;
        }
        if (!removed)
            observer->handler(notification);
    }
}

} // namespace platform
