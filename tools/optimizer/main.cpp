// Shrinks JPEG and PNG files in place without changing their pixels or dropping their metadata.
//
//   <program> -i <iterations> [--jpeg-keep-all-metadata] [--keep-exif] [--keep-icc-profile] <file>...
//
// JPEG files are repacked losslessly (optimised Huffman tables, progressive when that is smaller);
// PNG files have their image data re-compressed with zopfli at the given number of iterations.
// Every marker and chunk is kept, so the three keep options only confirm what always happens. A
// file is replaced only by a checked, smaller version; files of other types, damaged files and
// files that do not shrink are left exactly as they were.
//
// Exit status: 0 when every file was handled (shrunk, or left because nothing smaller exists or
// its type is not rewritten), 1 when a file was refused or could not be replaced, 2 for a wrong
// command line.

#include "FileReplacement.h"
#include "JpegRepack.h"
#include "PngRecompress.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace optimizer;

namespace {

constexpr int largestIterationCount = 1000;

enum class FileKind {
    jpeg,
    png,
    other,
};

FileKind kindOf(const Bytes &contents)
{
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (contents.size() >= 3 && contents[0] == 0xFF && contents[1] == 0xD8 && contents[2] == 0xFF)
        return FileKind::jpeg;
    if (contents.size() >= sizeof png && std::memcmp(contents.data(), png, sizeof png) == 0)
        return FileKind::png;
    return FileKind::other;
}

struct CommandLine
{
    int iterations = 0;
    std::vector<std::string> paths;
};

bool parse(int argc, char **argv, CommandLine &commandLine)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            commandLine.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-i" && i + 1 < argc) {
            char *end = nullptr;
            errno = 0;
            const long value = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0' || value < 1 || value > largestIterationCount) {
                std::fprintf(stderr, "%s: the iteration count must be a number from 1 to %d\n", argv[0],
                    largestIterationCount);
                return false;
            }
            commandLine.iterations = int(value);
        } else if (argument != "--jpeg-keep-all-metadata" && argument != "--keep-exif"
            && argument != "--keep-icc-profile") {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argument.c_str());
            return false;
        }
    }
    if (commandLine.iterations == 0 || commandLine.paths.empty()) {
        std::fprintf(stderr,
            "usage: %s -i <iterations> [--jpeg-keep-all-metadata] [--keep-exif] [--keep-icc-profile] "
            "<file>...\n",
            argv[0]);
        return false;
    }
    return true;
}

// Shrinks one file; true unless it was refused or could not be replaced.
bool optimise(const std::string &path, int iterations)
{
    std::string reason;
    const std::optional<OriginalFile> original = readOriginal(path, reason);
    if (!original) {
        std::fprintf(stderr, "%s: left as it is: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    Result result;
    switch (kindOf(original->contents)) {
    case FileKind::jpeg:
        result = repackJpeg(original->contents);
        break;
    case FileKind::png:
        result = recompressPng(original->contents, iterations);
        break;
    case FileKind::other:
        std::fprintf(stderr, "%s: left as it is: neither JPEG nor PNG\n", path.c_str());
        return true;
    }
    switch (result.status) {
    case Status::refused:
        std::fprintf(stderr, "%s: left as it is: %s\n", path.c_str(), result.reason.c_str());
        return false;
    case Status::notSmaller:
        std::fprintf(stderr, "%s: already as small as it gets\n", path.c_str());
        return true;
    case Status::smaller:
        break;
    }
    if (!replaceOriginal(path, *original, result.data, reason)) {
        std::fprintf(stderr, "%s: left as it is: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    std::fprintf(
        stderr, "%s: %zu -> %zu bytes\n", path.c_str(), original->contents.size(), result.data.size());
    return true;
}

// Runs this program again with the C library's allocator backing its large buffers with huge
// pages, unless the environment already says how the allocator should behave. A JPEG's
// coefficients (tens of megabytes, written once) then cost a few hundred page faults instead of
// several thousand, which on a virtual machine is up to a third of a repack's time. Returns only
// when the program cannot be run again, and the run goes on as it is.
void restartWithHugePages(char **argv)
{
    if (std::getenv("GLIBC_TUNABLES"))
        return;
    if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    unsetenv("GLIBC_TUNABLES");
}

} // namespace

int main(int argc, char **argv)
{
    restartWithHugePages(argv);
    CommandLine commandLine;
    if (!parse(argc, argv, commandLine))
        return 2;
    installTerminationCleanup();
    bool allHandled = true;
    for (const std::string &path : commandLine.paths)
        allHandled = optimise(path, commandLine.iterations) && allHandled;
    return allHandled ? 0 : 1;
}
