#pragma once

#include <QImage>
#include <QRect>

namespace testsupport {

/// The smallest rectangle holding every pixel of `image` whose alpha is above `threshold`
/// (premultiplied ARGB32 and Alpha8 images); empty when there is none.
QRect inkBox(const QImage &image, int threshold = 0);

/// The smallest rectangle holding every pixel of `image` that differs from `background` by more
/// than `tolerance` in any channel; empty when there is none.
QRect changedBox(const QImage &image, QRgb background, int tolerance = 0);

} // namespace testsupport
