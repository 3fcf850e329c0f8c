#pragma once

#include "engine/ScriptLattice.h"
#include "model/KVWatermark.h"
#include "platform/Image.h"
#include "platform/TextLayout.h"

#include <QColor>
#include <QSize>

class QPainter;

/// Draws the script pattern of `text` on the lattice over a photo of `photoSize`, turned by
/// `degrees` about the photo's centre, in `color`. The painter's coordinates are the photo's pixels
/// (the preview scales and moves its painter to the photo's frame first); nothing is drawn outside
/// the photo, and the painter's state is left as it was. Returns the number of glyphs drawn: only
/// those of the copies (or of the tile) that can show.
qsizetype paintScriptPattern(QPainter &painter, const platform::TextLayout &text,
    const ScriptLattice &lattice, const QSize &photoSize, double degrees, const QColor &color);

/// The photo with the watermark's text repeated over all of it (a script watermark), or the photo
/// unchanged when there is nothing to draw (blank text, a text of no area) or the pattern cannot
/// be made. The pattern is drawn as a one-channel mask the size of the photo and composited in
/// the watermark's colour and opacity; the result has the photo's size.
platform::Image renderScriptWatermark(const KVWatermark &watermark, const platform::Image &photo);
