#pragma once

#include <QDir>

/// Draws the artwork of the controls, cursors and placeholders into `images` ("dark/" and "light/"
/// sub-folders, each image at 1x and @2x). Answers false when a file could not be written.
bool writeControlArtwork(const QDir &images);
