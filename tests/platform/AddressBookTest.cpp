/*
 * Checks that the own email addresses come only from the EMAIL variable. A bare address, or one in
 * angle brackets after a display name, yields one entry. Empty, malformed or several-address
 * values yield none.
 */
#include "platform/AddressBook.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AddressBook, OwnAddressComesFromTheEmailVariable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ada@example.org", "ada@example.org"},
        {"  Ada Lovelace <ada@example.org> ", "ada@example.org"},
        {"ada@localhost", "ada@localhost"},
        {"", ""},
        {"not an address", ""},
        {"a@b@c", ""},
        {"one@example.org, two@example.org", ""},
    };
    for (const auto &[value, address] : cases) {
        SCOPED_TRACE(value);
        testsupport::ScopedEnv email("EMAIL", value);
        const QStringList expected = *address ? QStringList {QString::fromUtf8(address)} : QStringList();
        EXPECT_EQ(platform::AddressBook::ownEmailAddresses(), expected);
    }
}
