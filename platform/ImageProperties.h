#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

/// The metadata of an image file (EXIF with its TIFF, GPS and camera groups) as exiv2 reads it.
/// Values are cheap to copy and immutable; safe to share between threads.
class ImageProperties
{
public:
    /// No metadata at all.
    ImageProperties();

    /// The metadata of the file at `path`; none when it cannot be read or is no image exiv2 knows.
    static std::optional<ImageProperties> readFromFile(const QString &path);

    /// The EXIF orientation tag ("Exif.Image.Orientation") as stored, any integer; none when absent.
    std::optional<qint64> orientation() const;

    /// The value of an EXIF entry ("Exif.Photo.DateTimeDigitized" ...) as text, trailing NULs
    /// removed; none when absent or when `key` names no EXIF entry.
    std::optional<QString> exifString(const QString &key) const;

private:
    struct Data;
    explicit ImageProperties(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> d;
};

} // namespace platform
