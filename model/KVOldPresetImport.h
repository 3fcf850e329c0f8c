#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {
class FontRegistry;
}

/// Presets of the application's earlier generation, taken over once into the preset store.
///
/// The old store ("presets.plist" in the old application folder, StandardPaths::
/// oldApplicationSupportFolder()) maps each preset's name to a flat dictionary of old keys
/// (KVPresetOldKeys). It is only ever read. Conversion turns every entry into a preset dictionary
/// of today's form (see KVPresetConfiguration): at most one watermark, the resize, optimise,
/// rename and format sections of the settings the old preset had switched on, the output folder
/// and the save date. The old default preset ("default preset") keeps only its save date.
///
/// Conversion never fails: a value of the wrong type, a number that is not finite or one outside
/// the range its setting allows counts as missing, so the reader's default applies. Entries are
/// converted in a fixed order (the old default first, then the others sorted by key), so the
/// result does not depend on how the file happened to be ordered. Pure functions; any thread.
namespace KVOldPresetImport {

/// The old store's file; none when no data folder is known.
std::optional<QString> oldStorePath();

/// The old store's root dictionary when it is worth offering: the file exists, reads as a
/// dictionary and has at least two entries. A file that exists but cannot be read as a
/// dictionary is reported in the log; the file itself is never changed.
std::optional<QVariantMap> readOldStore(const QString &path);

/// Every old preset of `oldStore` converted, keyed as in the old store, except that the old
/// default preset and an entry named like the default preset both land on "default" (the
/// latter, converted later, wins). `now` (seconds since 1970) dates the presets that have no
/// valid save date. Entries that are not dictionaries are left out.
QMap<QString, QVariantMap> convertOldPresets(
    const QVariantMap &oldStore, double now, const platform::FontRegistry &fonts);

/// One old preset converted, stored under `key`.
QVariantMap convertOldPreset(
    const QString &key, const QVariantMap &old, double now, const platform::FontRegistry &fonts);

/// The integer value of a text as the old application read its numbers: leading white space, an
/// optional sign, then digits; 0 when there are none; saturated at the 32-bit limits.
qint32 integerValueOfText(const QString &text);

} // namespace KVOldPresetImport
