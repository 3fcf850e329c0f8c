/*
 * Builds the list of libraries shown in the about window as name, version and licence triples.
 * Versions come from each library's runtime call where it offers one, else from compile-time
 * macros; Zopfli is listed with an empty version.
 */
#include "platform/ThirdPartyLibraries.h"

#include "platform/Exiv2Headers.h"

#include <QtGlobal>

#include <cstdio>

#include <fontconfig/fontconfig.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <unicode/uvernum.h>
#include <vips/vips.h>
#include <zlib.h>

namespace platform {

namespace {

// The two-level stringify expands the macro argument before turning it into a string literal,
// which the libjpeg-turbo version needs because its macro is used as bare tokens.
#define KV_STRINGIFY_VALUE(x) #x
#define KV_STRINGIFY(x) KV_STRINGIFY_VALUE(x)

QString fontconfigVersion()
{
    // FcGetVersion packs major × 10000 + minor × 100 + revision; for example 21401 gives 21401 /
    // 10000 = 2, 21401 / 100 % 100 = 14 and 21401 % 100 = 1, so "2.14.1".
    const int version = FcGetVersion();
    return QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

} // namespace

QList<ThirdPartyLibrary> thirdPartyLibraries()
{
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0-only")},
        {QStringLiteral("libvips"), QString::fromLatin1(vips_version_string()),
            QStringLiteral("LGPL-2.1-or-later")},
        {QStringLiteral("libheif"), QString::fromLatin1(heif_get_version()),
            QStringLiteral("LGPL-3.0-or-later")},
        {QStringLiteral("Exiv2"), QString::fromLatin1(Exiv2::version()), QStringLiteral("GPL-2.0-or-later")},
        {QStringLiteral("libjpeg-turbo"), QStringLiteral(KV_STRINGIFY(LIBJPEG_TURBO_VERSION)),
            QStringLiteral("IJG AND BSD-3-Clause AND Zlib")},
        {QStringLiteral("libpng"), QStringLiteral(PNG_LIBPNG_VER_STRING), QStringLiteral("Libpng")},
        {QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()), QStringLiteral("Zlib")},
        {QStringLiteral("Zopfli"), QString(), QStringLiteral("Apache-2.0")},
        {QStringLiteral("ICU"), QStringLiteral(U_ICU_VERSION), QStringLiteral("Unicode-3.0")},
        {QStringLiteral("Fontconfig"), fontconfigVersion(), QStringLiteral("HPND-sell-variant")},
    };
}

} // namespace platform
