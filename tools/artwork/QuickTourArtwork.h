#pragma once

#include <QString>

/// Writes the watermark quick tour's animation into `folder`: "editWatermarkTour.gif" for screens
/// with one pixel per point and "editWatermarkTour@2x.gif" for two. False when either fails.
bool writeQuickTourAnimations(const QString &folder);
