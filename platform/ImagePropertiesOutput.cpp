// The serialisers of ImageProperties: how the dictionaries become EXIF, IPTC and XMP blocks of an
// output file.

#include "platform/ImageProperties.h"
#include "platform/MakerNoteLayout.h"
#include "platform/PlatformLog.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"

#include <QtDebug>

#include <algorithm>

namespace platform {

namespace {

enum class ExifContent {
    everything,
    withoutMakerNotes,
    orientationOnly,
};

bool isMakerDictionary(const QString &name)
{
    return name.startsWith(QLatin1String("{Maker"));
}

const char rawMakerNoteKey[] = "Exif.Photo.MakerNote";

QByteArray bytesOf(const Exiv2::Value &value)
{
    QByteArray bytes(qsizetype(value.size()), Qt::Uninitialized);
    if (!bytes.isEmpty())
        value.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

// The maker note as stored in the source, when the properties carry one.
const ImageProperties::Entry *rawMakerNote(const ImageProperties &properties)
{
    for (auto it = properties.dictionaries.cbegin(); it != properties.dictionaries.cend(); ++it) {
        if (!isMakerDictionary(it.key()))
            continue;
        for (const ImageProperties::Entry &entry : it.value()) {
            if (entry.sourceKey == QLatin1String(rawMakerNoteKey) && entry.value)
                return &entry;
        }
    }
    return nullptr;
}

// A note carried byte for byte that points past its own end: the bytes it points to there are not
// carried with it, so it cannot be kept.
bool hasBrokenSelfContainedMakerNote(const ImageProperties &properties)
{
    const ImageProperties::Entry *raw = rawMakerNote(properties);
    if (!raw)
        return false;
    const QByteArray bytes = bytesOf(*raw->value);
    return makerNoteLayout::isSelfContained(bytes) && !makerNoteLayout::pointsOnlyInside(bytes);
}

// Entries that point into the block: their values change whenever the block is laid out anew.
bool isLayoutEntry(const QString &sourceKey)
{
    return sourceKey == QLatin1String(rawMakerNoteKey) || sourceKey.contains(QLatin1String("Offset"))
        || sourceKey.endsWith(QLatin1String("JPEGInterchangeFormat"))
        || sourceKey.endsWith(QLatin1String(".Preview"));
}

// True when the maker note came out of `block` as the properties hold it: byte for byte when it is
// carried as stored, else with every entry of the maker dictionaries read back unchanged.
bool carriesMakerNoteIntact(const ImageProperties &properties, const QByteArray &block)
{
    const ImageProperties::Entry *raw = rawMakerNote(properties);
    bool hasMakerEntries = raw != nullptr;
    for (auto it = properties.dictionaries.cbegin(); it != properties.dictionaries.cend(); ++it)
        hasMakerEntries = hasMakerEntries || (isMakerDictionary(it.key()) && !it.value().isEmpty());
    if (!hasMakerEntries)
        return true;
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(
        written, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
    const auto writtenBytes = [&written](const QString &key) -> std::optional<QByteArray> {
        const auto found = written.findKey(Exiv2::ExifKey(key.toStdString()));
        if (found == written.end())
            return std::nullopt;
        return bytesOf(found->value());
    };
    if (raw && makerNoteLayout::isSelfContained(bytesOf(*raw->value)))
        return writtenBytes(raw->sourceKey) == bytesOf(*raw->value);
    for (auto it = properties.dictionaries.cbegin(); it != properties.dictionaries.cend(); ++it) {
        if (!isMakerDictionary(it.key()))
            continue;
        for (const ImageProperties::Entry &entry : it.value()) {
            if (entry.value && !isLayoutEntry(entry.sourceKey)
                && writtenBytes(entry.sourceKey) != bytesOf(*entry.value))
                return false;
        }
    }
    return true;
}

void setDatum(Exiv2::ExifData &data, const Exiv2::ExifKey &key, const Exiv2::Value &value)
{
    const auto found = data.findKey(key);
    if (found == data.end())
        data.add(key, &value);
    else
        found->setValue(&value);
}

void setNumber(Exiv2::ExifData &data, const char *key, Exiv2::TypeId type, qint64 number)
{
    auto value = Exiv2::Value::create(type);
    value->read(std::to_string(number));
    setDatum(data, Exiv2::ExifKey(key), *value);
}

// Adds the EXIF of the properties to `data`, replacing entries of the same key.
void addExif(
    const ImageProperties &properties, int width, int height, ExifContent content, Exiv2::ExifData &data)
{
    if (content != ExifContent::orientationOnly) {
        QStringList names = {ImageProperties::tiffDictionary, ImageProperties::gpsDictionary};
        names += ImageProperties::cameraDictionaries();
        const ImageProperties::Entry *raw = rawMakerNote(properties);
        // A note whose offsets count from inside itself stays valid wherever it is placed: given only
        // its stored bytes, the encoder writes it as it stands. Others count from the EXIF block's
        // start and are rebuilt from their entries, which moves the data they point to.
        const bool storedBytesOnly = raw && makerNoteLayout::isSelfContained(bytesOf(*raw->value));
        for (const QString &name : names) {
            if (content == ExifContent::withoutMakerNotes && isMakerDictionary(name))
                continue;
            for (const ImageProperties::Entry &entry : properties.dictionaries.value(name)) {
                if (storedBytesOnly && isMakerDictionary(name)
                    && entry.sourceKey != QLatin1String(rawMakerNoteKey))
                    continue;
                if (entry.value)
                    setDatum(data, Exiv2::ExifKey(entry.sourceKey.toStdString()), *entry.value);
            }
        }
        if (properties.hasDictionary(ImageProperties::exifDictionary) && width > 0 && height > 0) {
            setNumber(data, "Exif.Photo.PixelXDimension", Exiv2::unsignedLong, width);
            setNumber(data, "Exif.Photo.PixelYDimension", Exiv2::unsignedLong, height);
        }
    }
    if (properties.orientation && *properties.orientation >= 0 && *properties.orientation <= 65535)
        setNumber(data, "Exif.Image.Orientation", Exiv2::unsignedShort, *properties.orientation);
}

QByteArray encodeExif(const Exiv2::ExifData &data)
{
    if (data.empty())
        return QByteArray();
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

Exiv2::IptcData iptcData(const ImageProperties &properties)
{
    Exiv2::IptcData data;
    for (const ImageProperties::Entry &entry :
        properties.dictionaries.value(ImageProperties::iptcDictionary)) {
        if (entry.value)
            data.add(Exiv2::Iptcdatum(Exiv2::IptcKey(entry.sourceKey.toStdString()), entry.value.get()));
    }
    // Text that is not plain ASCII is UTF-8 here; readers need the character set to tell.
    const Exiv2::IptcKey characterSet("Iptc.Envelope.CharacterSet");
    const char *detected = data.detectCharset();
    if (!data.empty() && data.findKey(characterSet) == data.end() && detected
        && std::string(detected) == "UTF-8") {
        auto value = Exiv2::Value::create(Exiv2::string);
        value->read("\x1b%G");
        data.add(Exiv2::Iptcdatum(characterSet, value.get()));
    }
    return data;
}

void setXmpNumber(Exiv2::XmpData &data, const char *key, qint64 number, bool &changed)
{
    const auto found = data.findKey(Exiv2::XmpKey(key));
    if (found == data.end() || found->toString() == std::to_string(number))
        return;
    found->setValue(std::to_string(number));
    changed = true;
}

} // namespace

QByteArray ImageProperties::exifBlock(int width, int height, qsizetype maximumSize) const
{
    for (ExifContent content :
        {ExifContent::everything, ExifContent::withoutMakerNotes, ExifContent::orientationOnly}) {
        try {
            Exiv2::ExifData data;
            addExif(*this, width, height, content, data);
            const QByteArray block = encodeExif(data);
            if (content == ExifContent::everything
                && (hasBrokenSelfContainedMakerNote(*this) || !carriesMakerNoteIntact(*this, block))) {
                // A maker note is carried whole or not at all, never damaged.
                qCWarning(lcPlatform).noquote() << "The maker note cannot be carried intact; it is left out";
                continue;
            }
            if (block.size() <= maximumSize)
                return block;
            qCWarning(lcPlatform).noquote()
                << "EXIF block of" << block.size() << "bytes is too large; keeping less of it";
        } catch (const Exiv2::AnyError &error) {
            qCWarning(lcPlatform).noquote() << "Cannot encode EXIF:" << error.what();
        }
    }
    return QByteArray();
}

QByteArray ImageProperties::iptcResourceBlock() const
{
    if (!hasDictionary(iptcDictionary))
        return QByteArray();
    try {
        const Exiv2::IptcData data = iptcData(*this);
        if (data.empty())
            return QByteArray();
        const Exiv2::DataBuf block = Exiv2::Photoshop::setIptcIrb(nullptr, 0, data);
        return QByteArray(reinterpret_cast<const char *>(block.pData_), qsizetype(block.size_));
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot encode IPTC:" << error.what();
        return QByteArray();
    }
}

QByteArray ImageProperties::xmpForOutput(int width, int height) const
{
    if (xmpPacket.isEmpty())
        return QByteArray();
    exiv2Runtime::ensureStarted();
    const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, xmpPacket.toStdString()) != 0)
            return xmpPacket;
        bool changed = false;
        if (orientation)
            setXmpNumber(data, "Xmp.tiff.Orientation", *orientation, changed);
        if (width > 0 && height > 0) {
            setXmpNumber(data, "Xmp.exif.PixelXDimension", width, changed);
            setXmpNumber(data, "Xmp.exif.PixelYDimension", height, changed);
            setXmpNumber(data, "Xmp.tiff.ImageWidth", width, changed);
            setXmpNumber(data, "Xmp.tiff.ImageLength", height, changed);
        }
        if (!changed)
            return xmpPacket;
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0)
            return xmpPacket;
        return QByteArray::fromStdString(packet);
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot update XMP:" << error.what();
        return xmpPacket;
    }
}

QList<QPair<QString, QString>> ImageProperties::pngTextChunks() const
{
    QList<QPair<QString, QString>> chunks;
    for (const Entry &entry : dictionaries.value(pngDictionary)) {
        if (const std::optional<QString> text = entry.string())
            chunks.append({entry.key, *text});
    }
    return chunks;
}

bool ImageProperties::writeToTiff(uchar *tiff, qint64 size, int width, int height,
    const std::function<bool(const uchar *data, qint64 length)> &write) const
{
    exiv2Runtime::ensureStarted();
    const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
    try {
        // Worked on in memory: the new file is handed over whole, to be written where its writer
        // can tell why a write failed.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(tiff, long(size));
        if (!image.get() || image->imageType() != Exiv2::ImageType::tiff)
            return false;
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        const bool dropsMakerNote = hasBrokenSelfContainedMakerNote(*this);
        if (dropsMakerNote)
            qCWarning(lcPlatform).noquote() << "The maker note points outside itself; it is left out";
        addExif(*this, width, height,
            dropsMakerNote ? ExifContent::withoutMakerNotes : ExifContent::everything, exif);
        image->setExifData(exif);
        image->setIptcData(iptcData(*this));
        const QByteArray xmp = xmpForOutput(width, height);
        if (xmp.isEmpty())
            image->clearXmpPacket();
        else
            image->setXmpPacket(xmp.toStdString());
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            return false;
        const bool written = write(io.mmap(), qint64(io.size()));
        io.munmap();
        io.close();
        return written;
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot write the TIFF metadata:" << error.what();
        return false;
    }
}

} // namespace platform
