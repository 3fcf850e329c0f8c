#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// The date a date stamp prints for the photo at `path`, the preview's and the output's alike: for
/// a JPEG, TIFF, PNG, HEIC or HEIF file (told from its contents) that carries EXIF, its digitised date, else
/// its original date ("yyyy:MM:dd HH:mm:ss", local time; a date in another form counts as missing); otherwise
/// the file's creation time, else its modification time. None when the file cannot be examined;
/// the caller then uses the current time.
std::optional<QDateTime> photoDate(const QString &path);
