#include "engine/PhotoDate.h"

#include "platform/FileTypes.h"
#include "platform/ImageProperties.h"

#include <QFileInfo>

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
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime birth = info.birthTime();
    if (birth.isValid())
        return birth;
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        return modified;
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
