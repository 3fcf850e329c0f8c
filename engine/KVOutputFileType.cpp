/*
 * Picks the writer and the file name extension for an output. An explicit output type gives its
 * own writer and a fixed lower-case extension. `dontChange` follows the source's type identifier
 * and keeps the source's extension. A missing, unrecognised or HEIC identifier falls back to JPEG
 * named "jpg".
 */
#include "engine/KVOutputFileType.h"

#include "model/KVFileUTI.h"
#include "platform/Files.h"

using platform::BitmapFileType;
using OutputType = KVFormatSettings::KVOutputType;

KVOutputFileType KVOutputFileType::forOutputType(
    OutputType outputType, const QString &imagePath, const std::optional<QString> &sourceTypeIdentifier)
{
    switch (outputType) {
    case OutputType::JPEG:
        return {BitmapFileType::JPEG, QStringLiteral("jpg")};
    case OutputType::PNG:
        return {BitmapFileType::PNG, QStringLiteral("png")};
    case OutputType::GIF:
        return {BitmapFileType::GIF, QStringLiteral("gif")};
    case OutputType::BMP:
        return {BitmapFileType::BMP, QStringLiteral("bmp")};
    case OutputType::TIFF:
        return {BitmapFileType::TIFF, QStringLiteral("tiff")};
    case OutputType::dontChange:
        break;
    }
    // The source's own extension, case included, is reused only by the source-type cases below.
    const QString extension = platform::Files::pathExtension(imagePath);
    const std::optional<KVFileUTI> type =
        sourceTypeIdentifier ? fromRawValue<KVFileUTI>(*sourceTypeIdentifier) : std::nullopt;
    // An absent or unrecognised identifier becomes `heic` here, so it ends in the JPEG fallback.
    // "shot.PNG" with a PNG identifier gives {PNG, "PNG"}, and "shot.heic" gives {JPEG, "jpg"}.
    switch (type.value_or(KVFileUTI::heic)) {
    case KVFileUTI::png:
        return {BitmapFileType::PNG, extension};
    case KVFileUTI::gif:
        return {BitmapFileType::GIF, extension};
    case KVFileUTI::tiff:
        return {BitmapFileType::TIFF, extension};
    case KVFileUTI::bmp:
        return {BitmapFileType::BMP, extension};
    case KVFileUTI::jpeg:
        return {BitmapFileType::JPEG, extension};
    case KVFileUTI::heic:
        break;
    }
    return {BitmapFileType::JPEG, QStringLiteral("jpg")};
}
