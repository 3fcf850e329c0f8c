/*
 * Makes ICC profiles and colours for colour-management tests. displayP3Profile builds a profile
 * with lcms2, and srgbProfile copies the one libvips loads by name. withProfile tags a copy of an
 * image with either profile. convertedColour gives the lcms2 result that a conversion between two
 * such profiles should match.
 */
#include "ColourProfiles.h"

#include <vips/vips8>

#include <lcms2.h>

#include <algorithm>

namespace fixtures {

QByteArray displayP3Profile()
{
    // D65 white, then the red, green and blue primaries as xy chromaticities, each with luminance
    // 1.0.
    const cmsCIExyY white {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // The sRGB tone curve: linear near black, a 2.4 power above.
    const double srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // lcms2 parametric type 4 takes gamma, a, b, c, d: it gives (aX+b)^gamma for X at or above d
    // and cX below. For example, X = 0.04045 gives about 0.00313 on both sides.
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Display P3");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number length = 0;
    QByteArray bytes;
    // The first save has no buffer and only reports the size; the second fills the resized array.
    // A failed save at either step yields an empty array.
    if (cmsSaveProfileToMem(profile, nullptr, &length) && length > 0) {
        bytes.resize(qsizetype(length));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &length))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray srgbProfile()
{
    // The blob's bytes are copied into the QByteArray before its reference is dropped.
    VipsBlob *blob = vips::VImage::profile_load("srgb");
    size_t length = 0;
    const void *data = vips_blob_get(blob, &length);
    const QByteArray bytes(static_cast<const char *>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

vips::VImage withProfile(const vips::VImage &image, const QByteArray &profile)
{
    // copy() gives a new image header, so setting the profile leaves the caller's image untagged.
    vips::VImage tagged = image.copy();
    vips_image_set_blob_copy(
        tagged.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
    return tagged;
}

std::vector<double> convertedColour(
    const std::vector<double> &rgb, const QByteArray &from, const QByteArray &to)
{
    cmsHPROFILE input = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    cmsHPROFILE output = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    // A transform is made only when both profiles parse; otherwise the result stays empty and
    // callers must check for that.
    cmsHTRANSFORM transform = input && output
        ? cmsCreateTransform(input, TYPE_RGB_DBL, output, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)
        : nullptr;
    std::vector<double> result;
    if (transform) {
        // TYPE_RGB_DBL works on 0..1 values, so 8-bit input is scaled down; for example, 255, 128,
        // 0 becomes 1.0, 0.502, 0.0. at() throws if fewer than three values are given.
        const double in[3] = {rgb.at(0) / 255, rgb.at(1) / 255, rgb.at(2) / 255};
        double out[3] = {0, 0, 0};
        cmsDoTransform(transform, in, out, 1);
        for (double value : out)
            result.push_back(std::clamp(value, 0.0, 1.0) * 255);
        cmsDeleteTransform(transform);
    }
    // Each profile is closed on its own, because one may have opened when the other failed.
    if (input)
        cmsCloseProfile(input);
    if (output)
        cmsCloseProfile(output);
    return result;
}

} // namespace fixtures
