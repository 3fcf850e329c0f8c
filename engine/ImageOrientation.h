#pragma once

#include "platform/Image.h"

/// `image` turned upright according to an EXIF orientation (2 to 8); any other value, or an
/// image that cannot be turned, gives `image` itself. Used on photos, image watermarks and the
/// preview's photo.
platform::Image fixOrientation(const platform::Image &image, qint64 orientation);
