/*
 * Checks the path string helpers, file existence lookup and the standard folders derived from the
 * XDG variables. The path table traces a trailing slash, a leading dot, a trailing dot, repeated
 * dots, the root and the empty string. The appending calls check how slashes and dots are joined.
 */
#include "platform/Files.h"
#include "platform/StandardPaths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Files, PathComponentsAndExtensions)
{
    struct Case
    {
        const char *path;
        const char *last;
        const char *parent;
        const char *extension;
        const char *withoutExtension;
    };
    // "/tmp/scratch..tiff" splits at the last dot only, giving "tiff" and "/tmp/scratch.". A
    // leading dot, as in ".hidden", starts a name rather than an extension. A trailing slash is
    // dropped before splitting, so "/tmp/lock/" has the last component "lock".
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "/tmp", "tiff", "/tmp/scratch"},
        {"/tmp/scratch", "scratch", "/tmp", "", "/tmp/scratch"},
        {"/tmp/", "tmp", "/", "", "/tmp"},
        {"/tmp/lock/", "lock", "/tmp", "", "/tmp/lock"},
        {"scratch.tiff", "scratch.tiff", "", "tiff", "scratch"},
        {"/tmp/scratch..tiff", "scratch..tiff", "/tmp", "tiff", "/tmp/scratch."},
        {"/tmp/.hidden", ".hidden", "/tmp", "", "/tmp/.hidden"},
        {"/tmp/.scratch.tiff", ".scratch.tiff", "/tmp", "tiff", "/tmp/.scratch"},
        {"/tmp/name.", "name.", "/tmp", "", "/tmp/name."},
        {"/a.b/c", "c", "/a.b", "", "/a.b/c"},
        {"/photo.JPG", "photo.JPG", "/", "JPG", "/photo"},
        {"/", "/", "/", "", "/"},
        {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Files::lastPathComponent(path), QString::fromUtf8(c.last));
        EXPECT_EQ(Files::deletingLastPathComponent(path), QString::fromUtf8(c.parent));
        EXPECT_EQ(Files::pathExtension(path), QString::fromUtf8(c.extension));
        EXPECT_EQ(Files::deletingPathExtension(path), QString::fromUtf8(c.withoutExtension));
    }
}

TEST(Files, AppendingComponentsAndExtensions)
{
    EXPECT_EQ(Files::appendingPathComponent(QStringLiteral("/tmp"), QStringLiteral("a.jpg")),
        QStringLiteral("/tmp/a.jpg"));
    // Exactly one slash joins base and component, whether or not the base ends in one. An empty
    // base returns the component unchanged.
    EXPECT_EQ(Files::appendingPathComponent(QStringLiteral("/tmp/"), QStringLiteral("a.jpg")),
        QStringLiteral("/tmp/a.jpg"));
    EXPECT_EQ(Files::appendingPathComponent(QStringLiteral("/"), QStringLiteral("a.jpg")),
        QStringLiteral("/a.jpg"));
    EXPECT_EQ(Files::appendingPathComponent(QString(), QStringLiteral("a.jpg")), QStringLiteral("a.jpg"));
    // A component with a leading slash still lands below the base and keeps its trailing slash.
    EXPECT_EQ(Files::appendingPathComponent(QStringLiteral("/tmp"), QStringLiteral("/sub/")),
        QStringLiteral("/tmp/sub/"));
    EXPECT_EQ(Files::appendingPathExtension(QStringLiteral("/tmp/a.old"), QStringLiteral("jpg")),
        QStringLiteral("/tmp/a.old.jpg"));
    // The trailing slash is dropped before the dot, so the extension attaches to the folder name.
    EXPECT_EQ(Files::appendingPathExtension(QStringLiteral("/tmp/"), QStringLiteral("jpg")),
        QStringLiteral("/tmp.jpg"));
    // An empty extension leaves the path as it was, with no dot added.
    EXPECT_EQ(Files::appendingPathExtension(QStringLiteral("a"), QString()), QStringLiteral("a"));
}

TEST(Files, ExistenceAndFolders)
{
    testsupport::TempDir dir;
    // Writing "sub/a.txt" leaves the sub folder in place, which the folder check below relies on.
    const QString file = dir.write(QStringLiteral("sub/a.txt"), "x");
    // isDirectory starts true, so the false after the first call shows the call wrote it.
    bool isDirectory = true;
    EXPECT_TRUE(Files::fileExists(file, &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(Files::fileExists(dir.file(QStringLiteral("sub")), &isDirectory));
    EXPECT_TRUE(isDirectory);
    // A missing path resets the flag to false rather than keeping the earlier true.
    EXPECT_FALSE(Files::fileExists(dir.file(QStringLiteral("missing")), &isDirectory));
    EXPECT_FALSE(isDirectory);
    // Called without the flag pointer, on an empty path.
    EXPECT_FALSE(Files::fileExists(QString()));
}

TEST(StandardPaths, FollowTheXdgVariables)
{
    testsupport::ScopedEnv home("HOME", "/home/ann");
    {
        // The trailing slash of the data variable must not double the separator in the results.
        testsupport::ScopedEnv data("XDG_DATA_HOME", "/x/data/");
        testsupport::ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
        testsupport::ScopedEnv state("XDG_STATE_HOME", "/x/state");
        EXPECT_EQ(StandardPaths::applicationSupportFolder(), QStringLiteral("/x/data/Korvane2"));
        EXPECT_EQ(StandardPaths::oldApplicationSupportFolder(), QStringLiteral("/x/data/Korvane"));
        EXPECT_EQ(StandardPaths::preferencesFolder(), QStringLiteral("/x/config/Korvane"));
        EXPECT_EQ(StandardPaths::logFilePath(), QStringLiteral("/x/state/Korvane/Korvane.log"));
    }
    // Unset or relative variables fall back to the folders below the home folder.
    testsupport::ScopedEnv data("XDG_DATA_HOME", "relative/data");
    // An empty value falls back the same way as an unset or relative one.
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "");
    testsupport::ScopedEnv state("XDG_STATE_HOME", "");
    EXPECT_EQ(StandardPaths::applicationSupportFolder(), QStringLiteral("/home/ann/.local/share/Korvane2"));
    EXPECT_EQ(StandardPaths::preferencesFolder(), QStringLiteral("/home/ann/.config/Korvane"));
    EXPECT_EQ(StandardPaths::logFilePath(), QStringLiteral("/home/ann/.local/state/Korvane/Korvane.log"));
}
