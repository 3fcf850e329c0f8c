#pragma once

#include <QString>

#include <optional>

namespace platform {

/// The folders Korvane keeps its files in, after the XDG base-directory rules. Each environment
/// variable is read on every call, so tests can point them at temporary folders.
namespace StandardPaths {

/// $HOME, or the password database's home folder; none when neither is known.
std::optional<QString> homeFolder();

/// $XDG_DATA_HOME, else ~/.local/share.
std::optional<QString> dataHome();
/// $XDG_CONFIG_HOME, else ~/.config.
std::optional<QString> configHome();
/// $XDG_STATE_HOME, else ~/.local/state.
std::optional<QString> stateHome();

/// The application's own folder: <data home>/Korvane2 (preset store, preview temporaries).
std::optional<QString> applicationSupportFolder();
/// The folder of the old preset store: <data home>/Korvane.
std::optional<QString> oldApplicationSupportFolder();
/// The folder of the user defaults: <config home>/Korvane.
std::optional<QString> preferencesFolder();
/// The log file: <state home>/Korvane/Korvane.log.
std::optional<QString> logFilePath();
/// The user's desktop folder, or the home folder when there is none.
std::optional<QString> desktopFolder();

} // namespace StandardPaths

} // namespace platform
