/*
 * Picks the date a photo is stamped with: for types that can carry EXIF, the first EXIF date key
 * that parses; otherwise the file's creation time, then its modification time.
 */
#include "engine/PhotoDate.h"

#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/ImageProperties.h"

namespace {

// The first of the EXIF dates that is there and reads as "yyyy:MM:dd HH:mm:ss" (local time).
std::optional<QDateTime> exifDate(const platform::ImageProperties &properties, const QStringList &keys)
{
    for (const QString &key : keys) {
        const std::optional<QString> text = properties.exifString(key);
        const QDateTime date =
            text ? QDateTime::fromString(*text, QStringLiteral("yyyy:MM:dd HH:mm:ss")) : QDateTime();
        // A missing key or text in another form gives an invalid date, so the next key is tried.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> fileDate(const QString &path)
{
    const std::optional<platform::Files::FileStatus> file = platform::Files::status(path);
    if (!file)
        return std::nullopt;
    // Creation time wins over modification time; an invalid one falls through.
    if (file->created.isValid())
        return file->created;
    if (file->modified.isValid())
        return file->modified;
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> photoDate(const QString &path)
{
    using namespace platform::FileTypes;
    static const QStringList typesWithExif = {jpeg, tiff, png, heic, heif};
    const std::optional<QString> type = typeOfFile(path);
    if (type && typesWithExif.contains(*type)) {
        // The digitised date is tried before the original one, as the key list orders it.
        const std::optional<QDateTime> date = exifDate(platform::ImageProperties::readFromFile(path),
            {QStringLiteral("Exif.Photo.DateTimeDigitized"), QStringLiteral("Exif.Photo.DateTimeOriginal")});
        if (date)
            return date;
    }
    return fileDate(path);
}
