/*
 * Makes deterministic images and encoded files for tests. photoLike generates pixels from a fixed
 * seed. makeJpeg passes those pixels through libjpeg with the options of a JpegSpec. pngChunks and
 * pngFromChunks split a PNG into chunks and rebuild it with fresh checksums; withExtraChunks and
 * pngHeaderOnly are built on them. optimizerProgram locates the leanify executable.
 */
#include "support/EncodedFixtures.h"

#include "platform/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace fixtures {

vips::VImage photoLike(int width, int height, int bands)
{
    // photoLike may be a test's first libvips call, so it starts the runtime itself.
    platform::vipsRuntime::ensureStarted();
    std::vector<unsigned char> samples(size_t(width) * size_t(height) * size_t(bands));
    // A fixed seed makes every run produce the same image.
    uint32_t state = 12345;
    size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                state = state * 1664525u + 1013904223u;
                // The wave spans about 27.5 to 227.5. The band offsets shift the pattern so
                // channels differ.
                const double wave = 127.5 + 100 * std::sin((x + 3 * b) * 0.05) * std::cos((y - 2 * b) * 0.07);
                // The top three bits of the state give 0..7, so the noise runs from -4 to 3.
                const int noise = int(state >> 29) - 4;
                samples[i++] = static_cast<unsigned char>(std::clamp(int(wave) + noise, 0, 255));
            }
        }
    }
    // One or two bands are tagged B_W; three or more are tagged sRGB.
    const VipsInterpretation interpretation = bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    // Copied into memory of its own, so the image outlives the buffer.
    return vips::VImage::new_from_memory(
        samples.data(), samples.size(), width, height, bands, VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", interpretation))
        .copy_memory();
}

QByteArray makeJpeg(const JpegSpec &spec)
{
    const vips::VImage image = photoLike(spec.width, spec.height, spec.components);
    size_t size = 0;
    // The samples come back packed and band-interleaved, so each row is width times components
    // bytes, which the scanline loop relies on. They are freed with g_free after compression.
    void *pixels = image.write_to_memory(&size);

    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(spec.width);
    info.image_height = JDIMENSION(spec.height);
    info.input_components = spec.components;
    // One component is read as grey, three as RGB, and any other count as CMYK.
    info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults chooses settings from in_color_space, so it must follow it. Quality,
    // Huffman and restart settings come after, or the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    info.optimize_coding = spec.optimizedHuffman ? TRUE : FALSE;
    info.restart_in_rows = spec.restartRows;
    if (spec.progressive)
        jpeg_simple_progression(&info);
    // libjpeg writes its own JFIF or Adobe marker at start, and extra markers must come after that
    // and before the first scanline. This is what places spec.markers behind the library's marker.
    jpeg_start_compress(&info, TRUE);
    for (const auto &[code, payload] : spec.markers)
        jpeg_write_marker(
            &info, code, reinterpret_cast<const JOCTET *>(payload.constData()), unsigned(payload.size()));
    const size_t rowBytes = size_t(spec.width) * size_t(spec.components);
    while (info.next_scanline < info.image_height) {
        // For example, at width 96 with 3 components, scanline 2 starts at byte 576.
        JSAMPROW row = static_cast<JSAMPROW>(pixels) + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    g_free(pixels);
    QByteArray result(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return result;
}

QList<PngChunk> pngChunks(const QByteArray &png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QList<PngChunk> chunks;
    if (!png.startsWith(signature))
        return chunks;
    qsizetype position = signature.size();
    // Each chunk takes 12 bytes beyond its data: length, type and CRC. A chunk whose length runs
    // past the end stops parsing, keeping the chunks before it. CRCs are not checked.
    while (position + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + position);
        if (position + 12 + qsizetype(length) > png.size())
            break;
        // The CRC is dropped; pngFromChunks computes it again.
        chunks.append({png.mid(position + 4, 4), png.mid(position + 8, length)});
        position += 12 + length;
    }
    return chunks;
}

QByteArray pngFromChunks(const QList<PngChunk> &chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const auto &[type, data] : chunks) {
        char length[4];
        qToBigEndian<quint32>(quint32(data.size()), length);
        png.append(length, 4);
        const QByteArray typed = type + data;
        png.append(typed);
        char crc[4];
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc);
        png.append(crc, 4);
    }
    return png;
}

QByteArray withExtraChunks(const QByteArray &png, const QList<PngChunk> &before, const QList<PngChunk> &after)
{
    const QList<PngChunk> chunks = pngChunks(png);
    // With fewer than two chunks there is no separate header and end chunk to insert between, so
    // the input comes back unchanged.
    if (chunks.size() < 2)
        return png;
    QList<PngChunk> result {chunks.first()};
    result += before;
    result += chunks.mid(1, chunks.size() - 2);
    result += after;
    result.append(chunks.last());
    return pngFromChunks(result);
}

QByteArray pngHeaderOnly(const QSize &size)
{
    // The header data is 13 bytes: width, height, bit depth, colour type, then compression, filter
    // and interlace, which are left at 0.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // colour
    // The empty IDAT leaves nothing to decode, while the IHDR still gives the size.
    return pngFromChunks({{"IHDR", header}, {"IDAT", QByteArray()}, {"IEND", QByteArray()}});
}

QByteArray pngCutShort(const QSize &size)
{
    void *data = nullptr;
    size_t length = 0;
    photoLike(size.width(), size.height(), 4).write_to_buffer(".png", &data, &length);
    const QByteArray png(static_cast<const char *>(data), qsizetype(length));
    g_free(data);
    // Keeping two thirds of all bytes also drops the end chunk; for example, a 9000-byte file
    // keeps its first 6000 bytes.
    return png.left(png.size() * 2 / 3);
}

QString optimizerProgram()
{
    // KORVANE_BIN_DIR overrides the default of ../bin beside the test executable. cleanPath folds
    // away the "..".
    QString folder = qEnvironmentVariable("KORVANE_BIN_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return QDir::cleanPath(folder + QStringLiteral("/leanify"));
}

} // namespace fixtures
