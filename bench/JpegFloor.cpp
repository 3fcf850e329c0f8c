// The benchmark's floor: what the standard job costs at the least, with the JPEG library alone.
// For each photo: a reduced decode (1/2, 1/4 or 1/8 in the DCT, the largest that still covers the
// target of 2048 × 2048) and an encode of the target-sized corner of it at quality 85 with
// optimised Huffman tables. No resampling, no watermarks, no metadata, no orientation: any real
// pipeline does more, so none can be faster. Several photos are in flight at once, one thread each.
//
// Usage: bench_jpeg_floor --output DIR [--width N] FILE|FOLDER...

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int box = 2048;

struct Failure
{
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

void failed(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<Failure *>(cinfo->err)->recovery, 1);
}

// The largest reduction whose result still covers the target, as the engine chooses it.
int shrinkFor(int width, int height, int targetWidth, int targetHeight)
{
    for (int factor : {8, 4, 2})
        if (width / factor >= targetWidth && height / factor >= targetHeight)
            return factor;
    return 1;
}

bool process(const QString &source, const QString &output)
{
    std::FILE *in = std::fopen(QFile::encodeName(source).constData(), "rb");
    if (!in)
        return false;
    std::FILE *out = std::fopen(QFile::encodeName(output).constData(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    jpeg_decompress_struct decoder {};
    jpeg_compress_struct encoder {};
    Failure error {};
    decoder.err = jpeg_std_error(&error.pub);
    encoder.err = &error.pub;
    error.pub.error_exit = failed;
    std::vector<JSAMPLE> rows;
    bool ok = false;
    if (setjmp(error.recovery) == 0) {
        jpeg_create_decompress(&decoder);
        jpeg_create_compress(&encoder);
        jpeg_stdio_src(&decoder, in);
        jpeg_read_header(&decoder, TRUE);
        const double scale = std::min(1.0, double(box) / std::max(decoder.image_width, decoder.image_height));
        const int targetWidth = int(std::lround(decoder.image_width * scale));
        const int targetHeight = int(std::lround(decoder.image_height * scale));
        decoder.scale_num = 1;
        decoder.scale_denom =
            shrinkFor(int(decoder.image_width), int(decoder.image_height), targetWidth, targetHeight);
        decoder.out_color_space = JCS_RGB;
        jpeg_start_decompress(&decoder);

        jpeg_stdio_dest(&encoder, out);
        encoder.image_width = JDIMENSION(targetWidth);
        encoder.image_height = JDIMENSION(targetHeight);
        encoder.input_components = 3;
        encoder.in_color_space = JCS_RGB;
        jpeg_set_defaults(&encoder);
        jpeg_set_quality(&encoder, 85, TRUE);
        encoder.optimize_coding = TRUE;
        jpeg_start_compress(&encoder, TRUE);

        const int rowBytes = int(decoder.output_width) * 3;
        const int batch = std::max(1, decoder.rec_outbuf_height);
        rows.resize(size_t(rowBytes) * size_t(batch));
        std::vector<JSAMPROW> pointers(static_cast<size_t>(batch));
        for (int i = 0; i < batch; ++i)
            pointers[size_t(i)] = rows.data() + size_t(i) * size_t(rowBytes);
        while (decoder.output_scanline < decoder.output_height) {
            const JDIMENSION read = jpeg_read_scanlines(&decoder, pointers.data(), JDIMENSION(batch));
            for (JDIMENSION i = 0; i < read && encoder.next_scanline < encoder.image_height; ++i)
                jpeg_write_scanlines(&encoder, &pointers[i], 1);
        }
        jpeg_finish_compress(&encoder);
        jpeg_finish_decompress(&decoder);
        ok = true;
    }
    jpeg_destroy_compress(&encoder);
    jpeg_destroy_decompress(&decoder);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString outputFolder;
    int width = 5;
    QStringList paths;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--output") && hasValue)
            outputFolder = arguments[++i];
        else if (a == QLatin1String("--width") && hasValue)
            width = std::max(1, arguments[++i].toInt());
        else
            paths << a;
    }
    if (outputFolder.isEmpty() || paths.isEmpty()) {
        std::fprintf(stderr, "usage: bench_jpeg_floor --output DIR [--width N] FILE|FOLDER...\n");
        return 2;
    }
    QDir().mkpath(outputFolder);
    bench::processInFlight(
        bench::jpegFilesIn(paths), width, [&outputFolder](const QString &source, QString *output) {
            *output =
                QDir(outputFolder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".jpg"));
            return process(source, *output);
        });
    return 0;
}
