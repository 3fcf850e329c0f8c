/*
 * Creates image files carrying known metadata and reads metadata back for the tests to compare.
 * Pixels come from libvips first. The files are then reopened with exiv2, which writes EXIF, IPTC,
 * XMP and comments. Reading goes through exiv2 or the external exiftool program. The writers catch
 * any std::exception and return an empty path, so callers check the result for emptiness rather
 * than catching.
 */
#include "support/MetadataFixtures.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

std::string nativePath(const QString &path)
{
    // Converts the path to the local 8-bit file-name encoding, the form that libvips and exiv2
    // open.
    return QFile::encodeName(path).toStdString();
}

vips::VImage gradientImage(int width, int height)
{
    vips::VImage xyz = vips::VImage::xyz(width, height);
    // Scales x so the last column reaches 255, e.g. width 32 uses 255 / 31. max(1, …) keeps a
    // width or height of 1 from dividing by zero.
    vips::VImage x = xyz.extract_band(0).linear(255.0 / std::max(1, width - 1), 0);
    vips::VImage y = xyz.extract_band(1).linear(255.0 / std::max(1, height - 1), 0);
    return vips::VImage::bandjoin({x, y, (x + y) / 2})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

QString writePhotoWithMetadata(const QString &path, int width, int height, int orientation)
{
    // Without libvips no pixels can be written, so the function returns empty at once.
    if (!platform::vipsRuntime::ensureStarted())
        return QString();
    platform::exiv2Runtime::ensureStarted();
    try {
        // The pixels must exist on disk before exiv2 can open the file and add metadata to it.
        gradientImage(width, height).write_to_file(nativePath(path).c_str());
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(path));
        image->readMetadata();
        // A fresh ExifData is built and then set, which replaces the EXIF that libvips wrote
        // rather than merging with it.
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = fixture::make;
        exif["Exif.Image.Model"] = fixture::model;
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        exif["Exif.Image.Copyright"] = fixture::copyright;
        exif["Exif.Image.Artist"] = fixture::artist;
        exif["Exif.Image.Software"] = fixture::software;
        exif["Exif.Image.DateTime"] = "2021:06:01 12:00:00";
        exif["Exif.Photo.DateTimeOriginal"] = "2021:06:01 11:59:58";
        // A rational of 28/10, i.e. f/2.8.
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.BodySerialNumber"] = fixture::serialNumber;
        // These sizes do not match the real pixel size, which lets tests see whether the
        // dimensions get rewritten.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(9999);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(7777);
        exif["Exif.Canon.OwnerName"] = fixture::ownerName;
        exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "52/1 31/1 0/1";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "13/1 24/1 0/1";
        // ExifThumb writes the thumbnail into `exif`, so it must run before setExifData copies the
        // data into the image.
        Exiv2::ExifThumb thumb(exif);
        const vips::VImage small = gradientImage(8, 6);
        VipsBlob *blob = small.jpegsave_buffer();
        size_t length = 0;
        const void *bytes = vips_blob_get(blob, &length);
        thumb.setJpegThumbnail(static_cast<const Exiv2::byte *>(bytes), long(length));
        // The buffer from jpegsave_buffer is reference-counted and is released with
        // vips_area_unref after the thumbnail has been set.
        vips_area_unref(VIPS_AREA(blob));
        image->setExifData(exif);

        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Copyright"] = fixture::iptcCopyright;
        iptc["Iptc.Application2.Contact"] = fixture::iptcContact;
        iptc["Iptc.Application2.City"] = fixture::iptcCity;
        // operator[] would return the existing Keywords entry and overwrite it, so each keyword is
        // added as its own datum to give a repeated tag.
        for (const char *keyword : {"lake", "trip"}) {
            Exiv2::Iptcdatum datum(Exiv2::IptcKey("Iptc.Application2.Keywords"));
            datum.setValue(keyword);
            iptc.add(datum);
        }
        image->setIptcData(iptc);

        Exiv2::XmpData xmp;
        xmp["Xmp.dc.creator"] = fixture::xmpCreator;
        // XMP takes the orientation as text, the same number that went into IFD0.
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
        image->setXmpData(xmp);
        image->writeMetadata();
        return path;
    } catch (const std::exception &) {
        return QString();
    }
}

QString writeJpegWithEveryKindOfMetadata(const QString &path)
{
    static const char xmp[] = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:xmpRights="http://ns.adobe.com/xap/1.0/rights/"
    xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:exifEX="http://cipa.jp/exif/1.0/"
    xmlns:aux="http://ns.adobe.com/exif/1.0/aux/"
   tiff:Orientation="6" tiff:Make="Canon"
   exif:GPSLatitude="52,31.0N" exif:GPSLongitude="13,24.0E" exif:FNumber="28/10"
   exifEX:LensModel="EF50mm f/1.8" aux:SerialNumber="SN-12345"
   photoshop:Credit="Ann Example Photography" photoshop:AuthorsPosition="Photographer"
   photoshop:City="Berlin" xmpRights:Marked="True" xmp:CreatorTool="Darkroom 3">
   <dc:creator><rdf:Seq><rdf:li>Ann Example</rdf:li></rdf:Seq></dc:creator>
   <dc:rights><rdf:Alt><rdf:li xml:lang="x-default">(c) Ann Example, XMP</rdf:li></rdf:Alt></dc:rights>
   <dc:description><rdf:Alt><rdf:li xml:lang="x-default">A lake at dawn</rdf:li></rdf:Alt></dc:description>
   <dc:subject><rdf:Bag><rdf:li>lake</rdf:li></rdf:Bag></dc:subject>
   <Iptc4xmpCore:CreatorContactInfo rdf:parseType="Resource">
    <Iptc4xmpCore:CiEmailWork>ann@example.com</Iptc4xmpCore:CiEmailWork>
   </Iptc4xmpCore:CreatorContactInfo>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>)";
    // The photo keeps the default size and orientation 6, which matches the tiff:Orientation in
    // the packet above.
    if (writePhotoWithMetadata(path).isEmpty())
        return QString();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(path));
        image->readMetadata();
        // References into the data just read, so the new entries are added to what is already in
        // the file.
        Exiv2::IptcData &iptc = image->iptcData();
        iptc["Iptc.Application2.Byline"] = fixture::iptcByline;
        iptc["Iptc.Application2.BylineTitle"] = "Photographer";
        iptc["Iptc.Application2.Credit"] = "Ann Example Photography";
        // Tags of the first directory that other cameras and systems write: the author's name as
        // Windows stores it (UTF-16LE bytes) and the serial number of a raw camera's body.
        std::string xpAuthor;
        // Each character becomes its byte followed by 0, as UTF-16LE, and the string's trailing
        // NUL character ends the text. For example, 'A' becomes "65 0 ".
        for (const char c : std::string("Ann Example") + '\0')
            xpAuthor += std::to_string(int(c)) + " 0 ";
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.XPAuthor"].setValue(xpAuthor);
        exif["Exif.Image.CameraSerialNumber"] = "SN-IFD0";
        image->setComment(fixture::comment);
        // The packet is written exactly as given, with writeXmpFromPacket(true), instead of being
        // rebuilt from xmpData. This replaces all the XMP written earlier.
        image->setXmpPacket(xmp);
        image->writeXmpFromPacket(true);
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
        // set adds metadata to this image only, so the metadata goes on a copy of its own.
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
    // The '=' in the prefix ensures that a key only matches itself and not a longer key that
    // starts with it.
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
        // An absent thumbnail copies to an empty buffer, so the size tells the two cases apart.
        return thumb.copy().size_ > 0;
    } catch (const std::exception &) {
        return false;
    }
}

QMap<QString, ExiftoolTags> readWithExiftool(const QStringList &paths, const QStringList &tagArguments)
{
    QProcess exiftool;
    // -j gives JSON, -a keeps duplicate tags, -G1 prefixes each tag with its group, and -n prints
    // numbers as stored. The tag arguments go before the paths.
    exiftool.start(QStringLiteral("exiftool"), QStringList {"-j", "-a", "-G1", "-n"} + tagArguments + paths);
    // False also when exiftool could not be started. A nonzero exit is not checked, and its output
    // is parsed anyway.
    if (!exiftool.waitForFinished(60000)) {
        ADD_FAILURE() << "exiftool did not run (scripts/setup installs it): "
                      << exiftool.errorString().toStdString();
        return {};
    }
    QMap<QString, ExiftoolTags> files;
    for (const QJsonValue &file : QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array()) {
        const QJsonObject object = file.toObject();
        ExiftoolTags tags;
        for (auto it = object.begin(); it != object.end(); ++it)
            tags[it.key().toStdString()] = it.value().toVariant().toString().toStdString();
        const QString path = QString::fromStdString(tags["SourceFile"]);
        tags.erase("SourceFile");
        // Keyed by the name before the last extension, so "dir/photo.tif" becomes "photo". A later
        // file with the same name replaces the earlier one.
        files.insert(QFileInfo(path).completeBaseName(), tags);
    }
    return files;
}

} // namespace testsupport
