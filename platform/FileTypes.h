#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

/// Type identifiers of image files ("public.jpeg" ...), told from what the file holds rather than
/// from its name: a PNG renamed to ".jpg" is a PNG, and a text file named ".jpg" is no image.
namespace FileTypes {

inline constexpr char jpeg[] = "public.jpeg";
inline constexpr char png[] = "public.png";
inline constexpr char gif[] = "com.compuserve.gif";
inline constexpr char tiff[] = "public.tiff";
inline constexpr char bmp[] = "com.microsoft.bmp";
inline constexpr char heic[] = "public.heic";
/// A HEIF file that does not declare HEVC coding.
inline constexpr char heif[] = "public.heif";

/// The type identifier of the file at `path` from its first bytes; none when the file cannot be
/// read or holds none of the types above.
std::optional<QString> typeOfFile(const QString &path);

/// The type identifier of image file contents, from their first bytes (512 are enough).
std::optional<QString> typeOfData(const QByteArray &data);

/// The type identifier the desktop gives a file by its name alone: its extension, in any case
/// ("jpg", "jpeg" and "jpe" are JPEG; "tif" and "tiff" TIFF; "bmp" and "dib" BMP; "heic" HEIC;
/// "heif" and "hif" HEIF). None for any other name. The file is not read.
std::optional<QString> typeOfFileName(const QString &path);

} // namespace FileTypes

} // namespace platform
