/*
 * Turning metadata off restores every kind to kept; turning it on leaves the options.
 */
#include "model/KVMetadataSettings.h"

void KVMetadataSettings::setIsMetadataEnabled(bool enabled)
{
    m_isMetadataEnabled = enabled;
    if (!enabled)
        resetToDefaults();
}

void KVMetadataSettings::resetToDefaults()
{
    metadataOptions = KVMetadataOptions::all();
}
