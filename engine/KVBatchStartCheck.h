#pragma once

#include "model/KVSettings.h"

#include <QStringList>

/// The settings a batch refuses to start with, and why.
///
/// A setting switched on can be incomplete or make no sense: a resize without the width its type
/// needs would leave every photo as it is, one to a width of 0 or to -50 percent would turn every
/// photo into a single pixel, an image watermark without a picture, or whose picture is gone, too
/// large or damaged, would be left out of every photo, so would any watermark whose size follows
/// the photo at a share of 0 or less (a preset file can hold one), and a starting number at the
/// top of the number range leaves no numbers for the photos after the first. Each of these would run the
/// whole batch for nothing, or report photos as done that lack what the user asked for; the batch
/// start asks here first and shows the reasons instead, in the user's language. Settings that are
/// off are not looked at. An image watermark's picture is looked at with or without its stored
/// size, since the batch draws it at its picture's own size when it has none.
///
/// What the engine leaves out on purpose is not refused: a text or script watermark whose text is
/// blank (the preview shows nothing of it either), a rename without a base name (the numbers
/// alone name the files) or a starting number (counting starts at 0), a metadata setting that
/// keeps every kind, a format setting that keeps the type, and an optimise setting on photos the
/// optimiser does not take.
///
/// Decodes each image watermark's picture once, as small as its type allows, to be sure it reads
/// to its last row: a few milliseconds for a logo, a few seconds for a picture at the size limit.
/// Any thread.
namespace KVBatchStartCheck {

/// What keeps a batch of `photoCount` photos with `settings` from starting, one localised sentence
/// per problem; empty when it may start.
QStringList problems(const KVSettings &settings, qint64 photoCount);

/// Whether photos numbered from `firstSerialNumber` on, one number each, stay within the range of
/// the numbers a name can hold.
bool serialNumbersFit(qint64 firstSerialNumber, qint64 photoCount);

/// The number of the batch's first photo: the rename setting's starting number when renaming is
/// on (0 without one), else 0.
qint64 firstSerialNumber(const KVSettings &settings);

} // namespace KVBatchStartCheck
