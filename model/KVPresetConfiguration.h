#pragma once

#include "model/KVSettings.h"

#include <QString>
#include <QVariantMap>

#include <optional>

/// Everything a preset remembers: the watermark stack, the five settings and the last output
/// folder. The application hands the store its current configuration when a preset is saved, and
/// reads a stored preset back into one when a preset is applied.
struct KVPresetConfiguration : KVSettings
{
    std::optional<QString> savePath;

    /// The configuration a stored preset describes. Every section either sets its setting from
    /// the section (and switches it on) or, when absent or not of the right kind, leaves that
    /// setting off with its defaults, so nothing of an earlier configuration can remain: values
    /// out of their range fall back to the setting's default. "watermarks" gives one watermark
    /// per dictionary, in order. `savePath` is the preset's string, else none.
    static KVPresetConfiguration fromPresetDictionary(const QVariantMap &preset);

    /// The stored preset: "name" and "creationDate" always; "watermarks" when the stack is not
    /// empty; a section for each enabled setting only (a present section is what switches the
    /// setting on when the preset is applied); "savePath" when set.
    QVariantMap presetDictionary(const QString &name, double creationDate) const;
};
