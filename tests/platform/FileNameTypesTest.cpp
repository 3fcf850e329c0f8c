/*
 * Checks the name-based type lookup, where only the final extension of the last path component
 * counts, in any letter case. It also checks the file system probe against a fresh temporary
 * folder.
 */
#include "platform/FileSystemProbe.h"
#include "platform/FileTypes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The desktop tells a file's type by its name: the extension in any case, nothing else.
TEST(FileNameTypes, TheExtensionNamesTheType)
{
    using namespace platform::FileTypes;
    const std::pair<const char *, const char *> cases[] = {
        {"/p/a.jpg", jpeg},
        {"/p/a.JPEG", jpeg},
        {"a.jpe", jpeg},
        {"/p/b.png", png},
        {"/p/c.GIF", gif},
        {"d.tif", tiff},
        {"d.tiff", tiff},
        {"e.bmp", bmp},
        {"e.dib", bmp},
        {"f.HEIC", heic},
        {"g.heif", heif},
        {"g.hif", heif},
        {"/p/notes.txt", nullptr},
        {"/p/jpg", nullptr},
        {"/p/.jpg", nullptr},
        {"/p/a.jpg.txt", nullptr},
        {"/p.jpg/a", nullptr},
    };
    // A bare leading dot, a dot in a folder name, or an extension followed by another extension
    // gives no type.
    for (const auto &[path, type] : cases) {
        SCOPED_TRACE(path);
        const std::optional<QString> found = typeOfFileName(QString::fromLatin1(path));
        if (type)
            EXPECT_EQ(found, QString::fromLatin1(type));
        else
            EXPECT_FALSE(found);
    }
}

TEST(FileSystemProbe, AnswersForARealFolder)
{
    testsupport::TempDir dir;
    const platform::FileSystemProbe &probe = platform::FileSystemProbe::current();
    EXPECT_TRUE(probe.isWritableFileAtPath(dir.path()));
    // value_or(0) turns a missing answer into a failure of the greater-than check.
    EXPECT_GT(probe.freeSpaceAtPath(dir.path()).value_or(0), 0);
    // A path below a missing folder counts as not writable and gets no free-space answer.
    EXPECT_FALSE(probe.isWritableFileAtPath(dir.file(QStringLiteral("missing/folder"))));
    EXPECT_FALSE(probe.freeSpaceAtPath(dir.file(QStringLiteral("missing/folder"))));
}

} // namespace
