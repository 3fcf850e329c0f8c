/*
 * Turning format off resets type, quality choice and quality; turning it on changes nothing else.
 */
#include "model/KVFormatSettings.h"

void KVFormatSettings::setIsFormatEnabled(bool enabled)
{
    m_isFormatEnabled = enabled;
    if (!enabled)
        resetToDefaults();
}

void KVFormatSettings::resetToDefaults()
{
    fileType = KVOutputType::dontChange;
    keepOriginalQuality = true;
    quality = 80;
}
