#pragma once

#include "model/KVFormatSettings.h"
#include "platform/BitmapFileType.h"

#include <QString>

#include <optional>

/// The file type an output is written as, and the extension of its name.
struct KVOutputFileType
{
    platform::BitmapFileType fileType = platform::BitmapFileType::JPEG;
    QString pathExtension;

    bool operator==(const KVOutputFileType &) const = default;

    /// The type and extension for an output type. `dontChange` keeps the source's type and its
    /// own extension (case included); a source whose type has no writer of its own (HEIC, HEIF,
    /// an unknown type) is written as JPEG and named "jpg", so that no file carries a foreign
    /// extension. `sourceTypeIdentifier` is the source's type identifier, none when unknown.
    static KVOutputFileType forOutputType(KVFormatSettings::KVOutputType outputType, const QString &imagePath,
        const std::optional<QString> &sourceTypeIdentifier);
};
