/*
 * Implements a validator that refuses a whole text when it is longer than the length limit or
 * holds any refused character, and accepts every other text as it is.
 */
#include "panels/KVTextFormatter.h"

#include <QVariant>

KVTextFormatter::KVTextFormatter(QObject *parent)
    : QValidator(parent)
{ }

bool KVTextFormatter::isPartialStringValid(const QString &text) const
{
    if (text.length() > m_maxLength)
        return false;
    for (const QChar character : m_refusedCharacters) {
        if (text.contains(character))
            return false;
    }
    return true;
}

QString KVTextFormatter::stringForObjectValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QValidator::State KVTextFormatter::validate(QString &input, int &) const
{
    // Only Acceptable or Invalid is ever returned, and the cursor position is never read or moved.
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
