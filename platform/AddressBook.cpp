/*
 * Pulls one email address out of the EMAIL environment variable, taking the bracketed part of a
 * "Name <address>" value.
 */
#include "platform/AddressBook.h"

#include <QRegularExpression>

namespace platform::AddressBook {

QString emailAddressIn(const QString &value)
{
    QString text = value.trimmed();
    // For "Ann <ann@host>", open is 4 and mid(5, 8) leaves "ann@host".
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0 && text.endsWith(u'>'))
        text = text.mid(open + 1, text.size() - open - 2).trimmed();
    // Exactly one @, with no whitespace, angle brackets, commas or semicolons, so a list such as
    // "a@b, c@d" gives an empty string.
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>,;]+@[^@\\s<>,;]+$"));
    return address.match(text).hasMatch() ? text : QString();
}

QStringList ownEmailAddresses()
{
    const QString address = emailAddressIn(qEnvironmentVariable("EMAIL"));
    return address.isEmpty() ? QStringList() : QStringList {address};
}

} // namespace platform::AddressBook
