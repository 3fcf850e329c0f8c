#include "support/MetadataFixtures.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QFile>

namespace testsupport {

namespace {

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

vips::VImage gradientImage(int width, int height)
{
    vips::VImage xyz = vips::VImage::xyz(width, height);
    vips::VImage x = xyz.extract_band(0).linear(255.0 / std::max(1, width - 1), 0);
    vips::VImage y = xyz.extract_band(1).linear(255.0 / std::max(1, height - 1), 0);
    return vips::VImage::bandjoin({x, y, (x + y) / 2})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

QString writePhotoWithMetadata(const QString &path, int width, int height, int orientation)
{
    if (!platform::vipsRuntime::ensureStarted())
        return QString();
    platform::exiv2Runtime::ensureStarted();
    try {
        gradientImage(width, height).write_to_file(nativePath(path).c_str());
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(path));
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = fixture::make;
        exif["Exif.Image.Model"] = fixture::model;
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        exif["Exif.Image.Copyright"] = fixture::copyright;
        exif["Exif.Image.Artist"] = fixture::artist;
        exif["Exif.Image.Software"] = fixture::software;
        exif["Exif.Image.DateTime"] = "2021:06:01 12:00:00";
        exif["Exif.Photo.DateTimeOriginal"] = "2021:06:01 11:59:58";
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.BodySerialNumber"] = fixture::serialNumber;
        exif["Exif.Photo.PixelXDimension"] = uint32_t(9999);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(7777);
        exif["Exif.Canon.OwnerName"] = fixture::ownerName;
        exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "52/1 31/1 0/1";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "13/1 24/1 0/1";
        Exiv2::ExifThumb thumb(exif);
        const vips::VImage small = gradientImage(8, 6);
        VipsBlob *blob = small.jpegsave_buffer();
        size_t length = 0;
        const void *bytes = vips_blob_get(blob, &length);
        thumb.setJpegThumbnail(static_cast<const Exiv2::byte *>(bytes), long(length));
        vips_area_unref(VIPS_AREA(blob));
        image->setExifData(exif);

        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Copyright"] = fixture::iptcCopyright;
        iptc["Iptc.Application2.Contact"] = fixture::iptcContact;
        iptc["Iptc.Application2.City"] = fixture::iptcCity;
        for (const char *keyword : {"lake", "trip"}) {
            Exiv2::Iptcdatum datum(Exiv2::IptcKey("Iptc.Application2.Keywords"));
            datum.setValue(keyword);
            iptc.add(datum);
        }
        image->setIptcData(iptc);

        Exiv2::XmpData xmp;
        xmp["Xmp.dc.creator"] = fixture::xmpCreator;
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
        image->setXmpData(xmp);
        image->writeMetadata();
        return path;
    } catch (const std::exception &) {
        return QString();
    }
}

QString writePngWithText(const QString &path, bool withTitle, bool withAuthorAndCopyright)
{
    if (!platform::vipsRuntime::ensureStarted())
        return QString();
    try {
        vips::VImage image = gradientImage(16, 12).copy();
        int index = 0;
        const auto add = [&image, &index](const char *key, const char *text) {
            image.set(("png-comment-" + std::to_string(index++) + "-" + key).c_str(), text);
        };
        if (withTitle)
            add("Title", fixture::pngTitle);
        if (withAuthorAndCopyright) {
            add("Author", fixture::artist);
            add("Copyright", fixture::copyright);
        }
        image.pngsave(nativePath(path).c_str());
        return path;
    } catch (const std::exception &) {
        return QString();
    }
}

QStringList metadataOf(const QString &path)
{
    platform::exiv2Runtime::ensureStarted();
    QStringList lines;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(path));
        image->readMetadata();
        for (const Exiv2::Exifdatum &datum : image->exifData())
            lines.append(QString::fromStdString(datum.key() + "=" + datum.toString()));
        for (const Exiv2::Iptcdatum &datum : image->iptcData())
            lines.append(QString::fromStdString(datum.key() + "=" + datum.toString()));
        for (const Exiv2::Xmpdatum &datum : image->xmpData())
            lines.append(QString::fromStdString(datum.key() + "=" + datum.toString()));
    } catch (const std::exception &) { }
    return lines;
}

QString metadataValue(const QString &path, const QString &key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : metadataOf(path)) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

bool hasExifThumbnail(const QString &path)
{
    platform::exiv2Runtime::ensureStarted();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(path));
        image->readMetadata();
        Exiv2::ExifThumbC thumb(image->exifData());
        return thumb.copy().size_ > 0;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace testsupport
