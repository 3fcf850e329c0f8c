/*
 * Writes a panel's row into a notification's user info under one key and reads it back from there.
 */
#include "panels/KVOptionsRowCell.h"

#include "platform/NotificationCenter.h"

namespace {

QString optionsRowKey()
{
    return QStringLiteral("optionsRow");
}

} // namespace

std::optional<qint64> KVOptionsRowCell::optionsRowOf(const platform::Notification &notification)
{
    const QVariant row = notification.userInfo.value(optionsRowKey());
    // A missing key gives an invalid QVariant, so it fails the type check just as a non-qint64
    // value does, and both give none.
    if (row.metaType() != QMetaType::fromType<qint64>())
        return std::nullopt;
    return row.value<qint64>();
}

void KVOptionsRowCell::postFromRow(KVNotification name, const void *object) const
{
    QVariantMap userInfo;
    // A panel with no row posts without the key, so optionsRowOf gives none for it.
    if (m_optionsRow)
        userInfo.insert(optionsRowKey(), QVariant::fromValue(*m_optionsRow));
    platform::NotificationCenter::defaultCenter().post(rawValue(name), object, userInfo);
}
