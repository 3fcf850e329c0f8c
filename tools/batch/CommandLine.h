#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace batchdriver {

/// What the command line asks for.
struct CommandLine
{
    QString presetFile;
    QString presetKey = QStringLiteral("default");
    QString outputFolder;
    /// How many photos are processed at once.
    int width = 5;
    QStringList paths;
};

/// The command line's arguments (without the program's name); none when an option is unknown or
/// lacks its value, when the preset, the output folder or the paths are missing, or when the
/// width is below 1.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments);

/// The one-line usage text.
const char *usage();

} // namespace batchdriver
