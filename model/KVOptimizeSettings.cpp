/*
 * Switching optimisation off also resets the level to third.
 */
#include "model/KVOptimizeSettings.h"

void KVOptimizeSettings::setIsOptimizeEnabled(bool enabled)
{
    m_isOptimizeEnabled = enabled;
    if (!enabled)
        optimizeLevel = KVOptimizationLevel::third;
}
