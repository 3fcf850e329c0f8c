#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace testsupport {

/// What the metadata fixtures carry; every test reads the same values back.
namespace fixture {
inline const char *make = "Canon";
inline const char *model = "Canon EOS 5D";
inline const char *copyright = "(c) Ann Example";
inline const char *artist = "Ann Example";
inline const char *software = "Darkroom 3";
inline const char *ownerName = "Bob Owner"; // in the maker notes
inline const char *serialNumber = "SN-12345"; // Exif.Photo.BodySerialNumber
inline const char *iptcCopyright = "(c) Ann Example, IPTC";
inline const char *iptcContact = "ann@example.com";
inline const char *iptcCity = "Berlin";
inline const char *xmpCreator = "Ann Example";
inline const char *pngTitle = "A lake";
inline const char *iptcByline = "Ann Byline";
inline const char *comment = "Shot for the lake survey";
} // namespace fixture

/// Writes a small photo (width × height, a colour gradient) with libvips, then adds with exiv2:
/// IFD0 make, model, copyright, artist, software, the orientation; Exif date, f-number, serial
/// number, stale pixel sizes; a Canon maker note; GPS position; IPTC copyright, contact, city and
/// two keywords; XMP creator and orientation; an EXIF thumbnail. The type follows the extension
/// ("jpg", "tif").
/// Returns the path, empty on failure.
QString writePhotoWithMetadata(const QString &path, int width = 32, int height = 24, int orientation = 6);

/// Writes the photo of `writePhotoWithMetadata` as a JPEG, adds IPTC By-line, By-line title and
/// credit, a JPEG comment, and replaces its XMP with properties of every kind: GPS (exif:GPS*),
/// camera (tiff:Make, exif:FNumber, exifEX:LensModel, aux:SerialNumber), copyright (dc:rights,
/// dc:creator, photoshop:Credit, photoshop:AuthorsPosition, xmpRights:Marked, the creator's contact
/// e-mail, xmp:CreatorTool) and others (dc:description, dc:subject, photoshop:City, tiff:Orientation).
/// Returns the path, empty on failure.
QString writeJpegWithEveryKindOfMetadata(const QString &path);

/// Writes a PNG with the text chunks Title, Author and Copyright (the fixture values).
QString writePngWithText(const QString &path, bool withTitle = true, bool withAuthorAndCopyright = true);

/// The EXIF, IPTC and XMP keys exiv2 reads from a file, as "Exif.Image.Make=Canon" lines.
QStringList metadataOf(const QString &path);
/// The value exiv2 reads for one key, empty when absent.
QString metadataValue(const QString &path, const QString &key);
/// True when the file carries an EXIF thumbnail.
bool hasExifThumbnail(const QString &path);

/// Tags as exiftool names them with their groups ("Nikon:Quality", "XMP-dc:Rights") and their
/// values as text.
using ExiftoolTags = std::map<std::string, std::string>;
/// What exiftool (installed by scripts/setup) reads from each file, by the file's name without
/// its extension: every tag asked for by `tagArguments` ("-MakerNotes:all"; all tags when empty),
/// numbers as written. A run that fails adds a test failure and gives nothing.
QMap<QString, ExiftoolTags> readWithExiftool(
    const QStringList &paths, const QStringList &tagArguments = QStringList());

} // namespace testsupport
