#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// The date a date stamp prints for the photo at `path`: for a JPEG or TIFF file (told from its
/// contents), the EXIF digitised date ("yyyy:MM:dd HH:mm:ss", local time); otherwise, or when that
/// date is missing or in another form, the file's creation time, else its modification time. None
/// when the file cannot be examined; the caller then uses the current time.
std::optional<QDateTime> photoDate(const QString &path);
