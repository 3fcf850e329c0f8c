#pragma once

#include "model/KVNotification.h"
#include "platform/NotificationCenter.h"

#include <QString>

namespace testsupport {

/// The raw name of the kind of change a "watermarkSettingsDidChange" carries, for readable
/// expectations; empty when it carries no typed kind.
inline QString changeTypeName(const platform::Notification &notification)
{
    const std::optional<KVWatermarkChangeType> change = watermarkChangeType(notification.userInfo);
    return change ? rawValue(*change) : QString();
}

} // namespace testsupport
