#include "platform/ImageProperties.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"

#include <QFile>
#include <QtDebug>

namespace platform {

struct ImageProperties::Data
{
    Exiv2::ExifData exif;
};

ImageProperties::ImageProperties()
    : d(std::make_shared<const Data>())
{ }

ImageProperties::ImageProperties(std::shared_ptr<const Data> data)
    : d(std::move(data))
{ }

std::optional<ImageProperties> ImageProperties::readFromFile(const QString &path)
{
    exiv2Runtime::ensureStarted();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        auto data = std::make_shared<Data>();
        data->exif = image->exifData();
        return ImageProperties(std::move(data));
    } catch (const std::exception &error) {
        qDebug().noquote()
            << QStringLiteral("No metadata read from %1: %2").arg(path, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<qint64> ImageProperties::orientation() const
{
    try {
        const auto entry = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (entry == d->exif.end() || entry->count() < 1)
            return std::nullopt;
        if (entry->typeId() != Exiv2::unsignedShort && entry->typeId() != Exiv2::unsignedLong
            && entry->typeId() != Exiv2::signedShort && entry->typeId() != Exiv2::signedLong)
            return std::nullopt;
        return qint64(entry->toLong(0));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> ImageProperties::exifString(const QString &key) const
{
    try {
        const auto entry = d->exif.findKey(Exiv2::ExifKey(key.toStdString()));
        if (entry == d->exif.end())
            return std::nullopt;
        std::string value = entry->toString();
        while (!value.empty() && value.back() == '\0')
            value.pop_back();
        return QString::fromStdString(value);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace platform
