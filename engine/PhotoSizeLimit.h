#pragma once

#include "model/Localizer.h"
#include "platform/StringFormat.h"

#include <QSize>
#include <QString>

/// The largest photo the engine takes on, whatever its file's header claims.
///
/// Most steps stream a photo through in strips, but some need all of it at once (turning it by a
/// quarter, GIF output, the JPEG quality scan), and those hold up to about four bytes a
/// pixel. Bounding the pixels bounds the memory of one photo (about 1 GB at most); a larger photo
/// is refused with a message before anything is decoded.
namespace PhotoSizeLimit {

/// 16384 × 16384 pixels (268 megapixels).
constexpr qint64 maximumPixels = 16384LL * 16384;

/// True when a photo of this size is within the limit.
inline bool allows(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= maximumPixels;
}

/// Why a photo of this size is refused, in the user's language: its size against the limit. The
/// batch fails the photo with it, and the preview shows it in the photo's place.
inline QString refusal(const QSize &size)
{
    return platform::formatString(text("photoFailure.photoTooLarge"),
        {qint64(size.width()), qint64(size.height()), maximumPixels / 1000000});
}

/// Why a resize to this size is refused.
inline QString resizeRefusal(const QSize &size)
{
    return QStringLiteral(
        "resized, the photo would be %1 × %2 pixels, more than the %3 million pixels Korvane "
        "processes")
        .arg(size.width())
        .arg(size.height())
        .arg(maximumPixels / 1000000);
}

} // namespace PhotoSizeLimit
