#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Exiv2 {
class Value;
}

namespace platform {

/// The metadata of one image as property dictionaries: a few top-level values (orientation,
/// resolution, compression quality) and one dictionary per kind of metadata ({TIFF}, {Exif},
/// {GPS}, {IPTC}, {PNG}, the camera makers' dictionaries), each entry mapped to the exiv2 key it
/// is read from and written to. XMP travels beside them as one packet, and a JPEG's comments as
/// their bytes.
///
/// Read one with `readFromFile`; the engine filters the dictionaries and hands the result to the
/// image destination, which writes it through the serialisers below. Values are immutable and
/// shared, so copies are cheap.
///
/// The EXIF thumbnail, the image-structure tags of TIFF files and the pointers between EXIF
/// directories are never part of the properties: they describe the source file, not the photo.
class ImageProperties
{
public:
    // Names of the dictionaries.
    static const QString tiffDictionary;
    static const QString exifDictionary;
    static const QString exifAuxDictionary;
    static const QString gpsDictionary;
    static const QString iptcDictionary;
    static const QString pngDictionary;
    static const QString makerCanonDictionary;
    static const QString makerNikonDictionary;
    static const QString makerMinoltaDictionary;
    static const QString makerFujiDictionary;
    static const QString makerOlympusDictionary;
    static const QString makerPentaxDictionary;
    static const QString makerAppleDictionary;
    /// Maker notes of any other camera maker.
    static const QString makerOtherDictionary;

    // Keys inside the dictionaries.
    static const QString tiffOrientation;
    static const QString tiffMake;
    static const QString tiffModel;
    static const QString tiffCopyright;
    static const QString tiffArtist;
    static const QString tiffSoftware;
    static const QString iptcCopyrightNotice;
    static const QString iptcContact;
    static const QString iptcCreatorContactInfo;
    static const QString iptcByline;
    static const QString iptcBylineTitle;
    static const QString iptcCredit;
    static const QString pngCopyright;
    static const QString pngAuthor;

    /// The dictionaries that hold camera data: {Exif}, {ExifAux} and every maker dictionary.
    static const QStringList &cameraDictionaries();

    /// One entry of a dictionary.
    struct Entry
    {
        /// The dictionary key ("Make", "CopyrightNotice", "Author").
        QString key;
        /// The exiv2 key ("Exif.Image.Make", "Iptc.Application2.Copyright"); for {PNG}, the
        /// keyword of the text chunk.
        QString sourceKey;
        std::shared_ptr<const Exiv2::Value> value;

        /// The text of a string value (ASCII, IPTC string or PNG text); none for other types.
        std::optional<QString> string() const;
        /// The first number of a numeric value; none for other types.
        std::optional<qint64> integer() const;
    };
    /// Entries in file order; a key repeats for repeatable IPTC datasets (keywords).
    using Dictionary = QList<Entry>;

    /// Top-level orientation value (EXIF orientation 1 to 8 as stored; other values are kept).
    std::optional<qint64> orientation;
    /// Top-level resolution in dots per inch, when the file declares one.
    std::optional<double> dpiWidth;
    std::optional<double> dpiHeight;
    /// Top-level lossy compression quality, a fraction 0 to 1.
    std::optional<double> lossyCompressionQuality;
    /// The dictionaries by name.
    QMap<QString, Dictionary> dictionaries;
    /// The whole XMP (UTF-8) in one packet, empty when none: as stored, or for a JPEG whose XMP
    /// does not fit one marker, its main packet with the extension merged in. It never names an
    /// extension (xmpNote:HasExtendedXMP); the JPEG writer adds one when it needs one.
    QByteArray xmpPacket;
    /// The comments of a JPEG file (its COM markers) as stored, in file order.
    QList<QByteArray> jpegComments;

    /// True when the properties hold nothing at all.
    bool isEmpty() const;

    bool hasDictionary(const QString &name) const { return dictionaries.contains(name); }
    /// The entry of `key` in the dictionary; none when either is missing.
    const Entry *entry(const QString &dictionary, const QString &key) const;
    /// The string value of `key` in the dictionary; none when missing or not a string.
    std::optional<QString> string(const QString &dictionary, const QString &key) const;
    /// The value of the entry with that exiv2 key ("Exif.Photo.DateTimeDigitized"), in any
    /// dictionary, as text with trailing NULs removed; none when absent.
    std::optional<QString> exifString(const QString &exiv2Key) const;
    /// Sets an integer entry (replacing any entry of that key); the key must be one that maps to
    /// an exiv2 key of integer type ({TIFF} Orientation). Returns false for any other key.
    bool setInteger(const QString &dictionary, const QString &key, qint64 value);
    /// Removes from the XMP packet every property whose exiv2 key ("Xmp.dc.rights",
    /// "Xmp.iptc.CreatorContactInfo") `drops` answers true for, with all its fields and items. A
    /// packet that cannot be read is removed whole, since what it holds cannot be told.
    void removeXmpProperties(const std::function<bool(const QString &key)> &drops);
    /// A string entry for {PNG} (any keyword) or for a dictionary key that maps to a string tag.
    static std::optional<Entry> stringEntry(
        const QString &dictionary, const QString &key, const QString &text);

    /// Reads the properties of an image file (JPEG, TIFF, PNG, GIF, BMP, HEIC/HEIF). Files whose
    /// decoded pixels are upright already (HEIC/HEIF) report orientation 1. A file that cannot be
    /// read gives empty properties. An extended XMP that cannot be assembled or read is left out
    /// with a log line.
    static ImageProperties readFromFile(const QString &path);

    // Serialisers used by the image destination. `width` and `height` are the output's pixel size.

    /// The EXIF block (a TIFF structure, without the "Exif\0\0" prefix) of the top-level
    /// orientation and the {TIFF}, {Exif}, {GPS} and maker dictionaries, the pixel-size tags set to
    /// the output size when an {Exif} dictionary is present. A block that would not fit
    /// `maximumSize` loses the maker notes, then everything but orientation. Empty when nothing
    /// remains to write.
    QByteArray exifBlock(int width, int height, qsizetype maximumSize = 65527) const;
    /// The IPTC datasets as a Photoshop resource block (the payload of a JPEG APP13 marker without
    /// its "Photoshop 3.0" header); empty when there is no {IPTC} dictionary.
    QByteArray iptcResourceBlock() const;
    /// The XMP packet with its orientation and pixel-size entries made to describe the output;
    /// empty when there is no packet.
    QByteArray xmpForOutput(int width, int height) const;
    /// The {PNG} text entries as (keyword, text) pairs.
    QList<QPair<QString, QString>> pngTextChunks() const;
    /// Writes the TIFF file held in `tiff` (`size` bytes, which this may change in place) anew with
    /// EXIF, IPTC and XMP through exiv2, handing the whole new file to `write` in one piece (which
    /// answers false when it cannot store it); false when either fails.
    bool writeToTiff(uchar *tiff, qint64 size, int width, int height,
        const std::function<bool(const uchar *data, qint64 length)> &write) const;
};

} // namespace platform
