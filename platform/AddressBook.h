#pragma once

#include <QStringList>

namespace platform {

/// The user's own contact card, as far as the desktop tells it: the address in the EMAIL
/// environment variable ("name@host" or "Name <name@host>"), else nothing.
namespace AddressBook {

QStringList ownEmailAddresses();

/// The address in one EMAIL value; empty when it holds none.
QString emailAddressIn(const QString &value);

} // namespace AddressBook

} // namespace platform
