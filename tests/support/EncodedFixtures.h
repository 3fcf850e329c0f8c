#pragma once

#include <vips/vips8>

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <utility>

/// JPEG and PNG files made byte by byte, with chosen markers and chunks, and their inspection;
/// and the location of the optimiser program built beside the application.
namespace fixtures {

/// A photo-like image (smooth gradients with fine noise, the same on every run) of 8-bit samples.
vips::VImage photoLike(int width, int height, int bands);

/// One marker of a JPEG file (APPn or COM): its code and contents.
using JpegMarker = std::pair<int, QByteArray>;

struct JpegSpec
{
    int width = 96;
    int height = 64;
    /// 1 grey, 3 colour (YCbCr), 4 CMYK (written with the library's Adobe marker).
    int components = 3;
    int quality = 90;
    bool progressive = false;
    bool optimizedHuffman = false;
    /// Restart interval in MCU rows; 0 for none.
    int restartRows = 0;
    /// Written after the library's own JFIF or Adobe marker, in this order.
    QList<JpegMarker> markers {};
};

/// A JPEG file encoded by libjpeg as `spec` says.
QByteArray makeJpeg(const JpegSpec &spec);

/// One chunk of a PNG file: its type and data.
using PngChunk = std::pair<QByteArray, QByteArray>;

/// The chunks of a PNG file in order; empty when the file is not a PNG.
QList<PngChunk> pngChunks(const QByteArray &png);
/// A PNG file built from chunks (checksums computed).
QByteArray pngFromChunks(const QList<PngChunk> &chunks);
/// `png` with `before` inserted after its header chunk and `after` before its end chunk.
QByteArray withExtraChunks(
    const QByteArray &png, const QList<PngChunk> &before, const QList<PngChunk> &after);

/// A PNG file whose header claims `size` and which holds no pixels: it can be measured, never decoded.
QByteArray pngHeaderOnly(const QSize &size);
/// A PNG of `size` (colour with alpha, fine noise) cut off two thirds of the way through its pixel
/// data: its header reads, its last rows are missing.
QByteArray pngCutShort(const QSize &size);

/// The optimiser program of this build.
QString optimizerProgram();

} // namespace fixtures
