/*
 * Switching resize off restores by-width and clears every dimension. isCorrect checks only that
 * the fields the chosen type needs are present, never their values.
 */
#include "model/KVResizeSettings.h"

void KVResizeSettings::setIsResizeEnabled(bool enabled)
{
    m_isResizeEnabled = enabled;
    if (!enabled)
        resetToDefaults();
}

void KVResizeSettings::resetToDefaults()
{
    resizeType = KVResizeType::byWidth;
    width.reset();
    height.reset();
    percentage.reset();
    dontEnlargeSmallerImages = false;
}

bool KVResizeSettings::isCorrect() const
{
    switch (resizeType) {
    case KVResizeType::byWidth:
        return width.has_value();
    case KVResizeType::byHeight:
        return height.has_value();
    case KVResizeType::percentage:
        return percentage.has_value();
    case KVResizeType::freeSize:
    case KVResizeType::byMaxSize:
        return width.has_value() && height.has_value();
    }
    // Reached only for a value outside the named enumerators, such as one cast from an
    // out-of-range integer.
    return false;
}
