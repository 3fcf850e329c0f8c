/*
 * Turns the argument list into a CommandLine in one pass, and supplies the usage text that is
 * printed when that fails.
 */
#include "CommandLine.h"

namespace batchdriver {

std::optional<CommandLine> parseCommandLine(const QStringList &arguments)
{
    CommandLine parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // An option given as the last argument has no value, so it falls through to the "--" test
        // below, and the whole command line is refused.
        const bool hasValue = i + 1 < arguments.size();
        // A repeated option keeps its last value. A --width that is not a number reads as 0, which
        // the final check refuses. Anything not starting with "--", even "-x", becomes a path.
        if (a == QLatin1String("--preset") && hasValue)
            parsed.presetFile = arguments[++i];
        else if (a == QLatin1String("--preset-key") && hasValue)
            parsed.presetKey = arguments[++i];
        else if (a == QLatin1String("--output") && hasValue)
            parsed.outputFolder = arguments[++i];
        else if (a == QLatin1String("--width") && hasValue)
            parsed.width = arguments[++i].toInt();
        else if (a.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            parsed.paths << a;
    }
    // Example: "--preset p.plist --output out" with no path ends here as none. A missing
    // --preset-key keeps "default".
    if (parsed.presetFile.isEmpty() || parsed.outputFolder.isEmpty() || parsed.paths.isEmpty()
        || parsed.width < 1)
        return std::nullopt;
    return parsed;
}

const char *usage()
{
    return "usage: korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...\n";
}

} // namespace batchdriver
