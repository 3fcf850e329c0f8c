#pragma once

#include <string>

namespace platform {

/// The property an exiv2 XMP key belongs to: "Xmp.iptc.CreatorContactInfo" for its field
/// "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "Xmp.dc.subject" for its item
/// "Xmp.dc.subject[1]"; a key of a simple property is its own.
inline std::string xmpPropertyOf(const std::string &key)
{
    return key.substr(0, key.find_first_of("/["));
}

} // namespace platform
