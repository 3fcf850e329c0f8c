#pragma once

#include "platform/JpegCodec.h"

#include <QString>

#include <array>

/// The JPEG tools of the batch: the quality estimate of a source JPEG (so that its quality can be
/// kept) and the in-place re-encode at a given quality. Plain functions on libjpeg that keep no
/// state, run on the calling thread and report failure by their result, never by an exception.
namespace KVJpegTools {

/// The quality-estimate tables of one kind of file: entry i belongs to quality i + 1; entry 100
/// is 0 and never consulted. `hash` holds the sum of the four (colour) or two (grey) probe entries
/// of the quantisation tables the library writes at each quality, `sums` the sum of all their
/// entries. They are computed from the standard tables with the library's quality scaling.
struct QualityTables
{
    std::array<int, 101> hash {};
    std::array<int, 101> sums {};
};

/// Tables for files with at least two quantisation tables.
const QualityTables &colourQualityTables();
/// Tables for files with one quantisation table.
const QualityTables &greyQualityTables();

/// The estimated IJG quality (1 to 100) a JPEG file was saved with; 0 when it cannot be told
/// (missing or unreadable file, not a JPEG, no quantisation table).
double estimateJpegQuality(const QString &path);

/// The estimate from the quantisation tables of a decompressor whose header has been read.
int jpegQualityFromTables(const jpeg_decompress_struct &decompressor);

/// The COM, APP1, APP2 and APP13 markers a decompressor saved, in the order of the file.
QList<platform::jpeg::Marker> copySavedMarkers(const jpeg_decompress_struct &decompressor);

/// Re-encodes the JPEG at `source` in place at the quality (baseline, optimised Huffman tables),
/// keeping its COM, APP1, APP2 and APP13 markers. The new file is written to `temporary` and
/// renamed over the source only when it is complete. Returns 0 on success and 1 on failure; on
/// failure the source is untouched and the temporary file removed.
int recompressJpeg(const QString &source, const QString &temporary, int quality);

} // namespace KVJpegTools
