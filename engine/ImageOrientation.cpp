/*
 * Uprights images for EXIF orientations 2 to 8; otherwise returns them unchanged.
 */
#include "engine/ImageOrientation.h"

platform::Image fixOrientation(const platform::Image &image, qint64 orientation)
{
    if (orientation < 2 || orientation > 8)
        return image;
    return image.oriented(int(orientation)).value_or(image);
}
