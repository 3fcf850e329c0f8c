/*
 * Encodes an 8-bit, 3-band libvips image as HEVC with libheif and writes a HEIC file, with an
 * optional ICC profile, EXIF block and embedded preview. Every libheif object is held by a
 * unique_ptr whose deleter calls the matching libheif release function. That way each early
 * `return false` frees whatever had been created up to that point. The steps must run in order:
 * context and encoder, then the image and its plane, the pixels, the profile, encoding into a
 * handle, EXIF on that handle, the preview, and finally the file.
 */
#include "HeicFixtures.h"

#include <QFile>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace fixtures {

namespace {

// Adapts a plain C release function into a unique_ptr deleter, so one template covers all four
// libheif types.
template<typename T, void (*release)(T *)>
struct Releaser
{
    void operator()(T *object) const { release(object); }
};

template<typename T, void (*release)(T *)>
using Owned = std::unique_ptr<T, Releaser<T, release>>;

void releaseContext(heif_context *context)
{
    heif_context_free(context);
}
void releaseEncoder(heif_encoder *encoder)
{
    heif_encoder_release(encoder);
}
void releaseImage(heif_image *image)
{
    heif_image_release(image);
}
void releaseHandle(heif_image_handle *handle)
{
    heif_image_handle_release(handle);
}

} // namespace

bool writeHeic(const vips::VImage &image, const QString &path, const HeicContents &contents)
{
    // Only interleaved 8-bit RGB is copied below. Any other band count or format is refused rather
    // than converted.
    if (image.bands() != 3 || image.format() != VIPS_FORMAT_UCHAR)
        return false;
    // Initialised once and never released: the image loader shares the library's codecs.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised)
        return false;
    Owned<heif_context, releaseContext> context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code
        != heif_error_Ok)
        return false;
    Owned<heif_encoder, releaseEncoder> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), contents.quality);

    const int width = image.width();
    const int height = image.height();
    heif_image *rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code
        != heif_error_Ok)
        return false;
    Owned<heif_image, releaseImage> picture(rawImage);
    if (heif_image_add_plane(picture.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        return false;
    int stride = 0;
    // Rows of the libheif plane may be padded, so each row is copied separately at `stride`, while
    // the libvips buffer is packed at width × 3 bytes per row.
    uint8_t *plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    size_t size = 0;
    // write_to_memory returns a g_malloc'd copy of all the pixels, which g_free releases when the
    // function returns.
    std::unique_ptr<void, decltype(&g_free)> pixels(image.write_to_memory(&size), &g_free);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + ptrdiff_t(y) * stride,
            static_cast<const uint8_t *>(pixels.get()) + size_t(y) * width * 3, size_t(width) * 3);
    // The profile is attached to the image before it is encoded, so that it becomes part of the
    // encoded item.
    if (!contents.iccProfile.isEmpty()
        && heif_image_set_raw_color_profile(
               picture.get(), "prof", contents.iccProfile.constData(), size_t(contents.iccProfile.size()))
                .code
            != heif_error_Ok)
        return false;

    heif_image_handle *rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, &rawHandle).code
        != heif_error_Ok)
        return false;
    Owned<heif_image_handle, releaseHandle> handle(rawHandle);
    // EXIF is attached to the encoded handle, which means it can only be added after
    // heif_context_encode_image succeeds.
    if (!contents.exif.isEmpty()
        && heif_context_add_exif_metadata(
               context.get(), handle.get(), contents.exif.constData(), int(contents.exif.size()))
                .code
            != heif_error_Ok)
        return false;
    // The preview is scaled so its longer side is at most previewSide and is stored in the
    // context. Only the handle returned for it is released at the end of this block.
    if (contents.previewSide > 0) {
        heif_image_handle *rawPreview = nullptr;
        if (heif_context_encode_thumbnail(context.get(), picture.get(), handle.get(), encoder.get(), nullptr,
                contents.previewSide, &rawPreview)
                .code
            != heif_error_Ok)
            return false;
        Owned<heif_image_handle, releaseHandle> preview(rawPreview);
    }
    // Nothing reaches the file until this call, so a failure in any earlier step leaves `path`
    // untouched.
    return heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code
        == heif_error_Ok;
}

} // namespace fixtures
