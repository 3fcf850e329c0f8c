/*
 * Reads one preset out of a preset store and turns it into batch settings. readPreset checks the
 * file in steps: it exists, is a regular file, is non-empty, parses as a property list, has a
 * dictionary root, holds the key, and that key's value is a dictionary. It stops at the first
 * failure, with a message naming it. settingsFromPreset takes the resulting dictionary together
 * with the store's path, which it needs to resolve relative watermark image paths.
 */
#include "PresetFile.h"

#include "model/KVPresetConfiguration.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"

#include <QDir>

namespace batchdriver {

std::optional<QVariantMap> readPreset(const QString &file, const QString &key, QString *problem)
{
    const std::optional<platform::Files::FileStatus> info = platform::Files::status(file);
    if (!info) {
        *problem = QStringLiteral("no preset file %1").arg(file);
        return std::nullopt;
    }
    if (!platform::Files::isRegularFile(file)) {
        *problem = QStringLiteral("the preset file %1 is not a regular file").arg(file);
        return std::nullopt;
    }
    if (info->size == 0) {
        *problem = QStringLiteral("the preset file %1 is empty").arg(file);
        return std::nullopt;
    }
    QString error;
    const std::optional<QVariant> contents = platform::PropertyList::readFile(file, &error);
    if (!contents) {
        *problem = QStringLiteral("the preset file %1 is not a readable property list: %2").arg(file, error);
        return std::nullopt;
    }
    const std::optional<QVariantMap> store = platform::plist::dictionary(*contents);
    if (!store) {
        *problem =
            QStringLiteral("the preset file %1 holds no presets: its root is not a dictionary").arg(file);
        return std::nullopt;
    }
    // The message lists the keys the store does hold, or "none", so a wrong --preset-key shows
    // what could be used instead.
    if (!store->contains(key)) {
        *problem = QStringLiteral("the preset file %1 holds no preset \"%2\"; it holds: %3")
                       .arg(file, key, store->isEmpty() ? QStringLiteral("none") : store->keys().join(u", "));
        return std::nullopt;
    }
    const std::optional<QVariantMap> preset = platform::plist::dictionary(store->value(key));
    // On this last failure the empty optional is still returned, now with problem set.
    if (!preset)
        *problem = QStringLiteral("the preset \"%1\" in %2 is not a dictionary").arg(key, file);
    return preset;
}

KVSettings settingsFromPreset(const QVariantMap &preset, const QString &presetFile)
{
    // The preset file's path is made absolute first, so a relative argument such as
    // "presets.plist" still yields a full folder to resolve against.
    const QDir presetFolder(
        platform::Files::deletingLastPathComponent(platform::Files::absolutePath(presetFile)));
    KVSettings settings = KVPresetConfiguration::fromPresetDictionary(preset);
    for (const std::shared_ptr<KVWatermark> &watermark : settings.watermarks) {
        watermark->setPostsPropertyChangedNotifications(false);
        // Only relative paths change. With the store at /p/presets.plist, "logo.png" becomes
        // /p/logo.png. Absolute paths and watermarks without an image path are left as they are.
        if (const std::optional<QString> path = watermark->imagePath(); path && QDir::isRelativePath(*path))
            watermark->setImagePath(presetFolder.absoluteFilePath(*path));
    }
    return settings;
}

} // namespace batchdriver
