#include "engine/PhotoDate.h"

#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/ImageProperties.h"

namespace {

std::optional<QDateTime> digitizedDate(const QString &path)
{
    const platform::ImageProperties properties = platform::ImageProperties::readFromFile(path);
    const std::optional<QString> text = properties.exifString(QStringLiteral("Exif.Photo.DateTimeDigitized"));
    if (!text)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> fileDate(const QString &path)
{
    const std::optional<platform::Files::FileStatus> file = platform::Files::status(path);
    if (!file)
        return std::nullopt;
    if (file->created.isValid())
        return file->created;
    if (file->modified.isValid())
        return file->modified;
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> photoDate(const QString &path)
{
    const std::optional<QString> type = platform::FileTypes::typeOfFile(path);
    if (type
        && (*type == QLatin1String(platform::FileTypes::jpeg)
            || *type == QLatin1String(platform::FileTypes::tiff))) {
        if (std::optional<QDateTime> date = digitizedDate(path))
            return date;
    }
    return fileDate(path);
}
