/*
 * Keeps the rename flag, and switching renaming off clears the base name and starting number and
 * restores four-digit suffix numbering. A null string clears the name.
 */
#include "model/KVRenameSettings.h"

void KVRenameSettings::setIsRenameEnabled(bool enabled)
{
    m_isRenameEnabled = enabled;
    if (!enabled)
        resetToDefaults();
}

void KVRenameSettings::resetToDefaults()
{
    name.reset();
    startingNumber.reset();
    numberFormat = KVNumberFormat::fourDigits;
    digitsPosition = KVDigitsPosition::suffix;
}

void KVRenameSettings::setNameObject(const QString &value)
{
    if (value.isNull())
        name.reset();
    else
        name = value;
}
