#pragma once

#include "model/KVMetadataSettings.h"
#include "platform/ImageProperties.h"

#include <optional>

/// Prepares the metadata written with an output image: keeps the orientation value consistent,
/// removes the kinds of metadata the user does not keep and adds the compression quality.
namespace KVMetadataPreparation {

/// The kinds kept by a metadata setting: every kind while the setting is off.
KVMetadataSettings::KVMetadataOptions keptKinds(const KVMetadataSettings &settings);

/// The properties to write with the output, from the source's properties, the kinds kept and the
/// compression quality (a fraction, set only for JPEG output from a JPEG source); none when
/// nothing is to be written.
///
/// The orientation value is written back unchanged (the pixels keep the source's stored layout).
/// XMP follows the same kinds as EXIF and IPTC: its GPS, camera, and rights and creator properties
/// go with their kinds, the others stay unless nothing is kept. The JPEG comments stay only when
/// every kind is kept.
std::optional<platform::ImageProperties> outputProperties(const platform::ImageProperties &source,
    KVMetadataSettings::KVMetadataOptions kept, std::optional<double> quality);

} // namespace KVMetadataPreparation
