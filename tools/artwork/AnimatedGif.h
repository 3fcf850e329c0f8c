#pragma once

#include <QImage>
#include <QList>
#include <QString>

/// Writes `frames` (all of one size, drawn opaque) as a looping GIF at `path`, each frame shown
/// for `frameDelayMs`. False, with a message on standard error, when it cannot be written.
bool writeAnimatedGif(const QList<QImage> &frames, int frameDelayMs, const QString &path);
