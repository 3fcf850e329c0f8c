/*
 * Checks how KVPreviewHelper turns resize settings and a photo size into a requested size and a
 * target size held to at least one pixel a side. It also checks that resizeCIImage draws an
 * upright image at exactly that target, and that clearing temporary files empties only the
 * helper's own folder. Each size test is a table run through one loop, so a new rule is added as a
 * row. The clearing test points the data home at a throwaway folder before asking for any path, so
 * every folder it touches lies inside that one.
 */
#include "engine/KVPreviewHelper.h"
#include "engine/ImageOrientation.h"

#include "platform/StandardPaths.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Resizing is switched on here, so each case exercises its type and values; fields the type does
// not use are passed as given, letting a row check that they are ignored.
KVResizeSettings settings(KVResizeType type, std::optional<qint64> width, std::optional<qint64> height,
    std::optional<qint64> percentage, bool dontEnlarge)
{
    KVResizeSettings resize;
    resize.setIsResizeEnabled(true);
    resize.resizeType = type;
    resize.width = width;
    resize.height = height;
    resize.percentage = percentage;
    resize.dontEnlargeSmallerImages = dontEnlarge;
    return resize;
}

} // namespace

TEST(KVPreviewHelper, TargetSizeByEveryResizeType)
{
    // The largest qint64 stands for a preset value far beyond any image side; such rows expect the
    // longer side to stop at 10000000, so 4000 × 3000 by width gives 10000000 × 7500000.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    const auto none = std::nullopt;
    struct Case
    {
        KVResizeType type;
        std::optional<qint64> width, height, percentage;
        bool dontEnlarge;
        QSize photo;
        QSize expected;
    };
    // Worked: byWidth 333 on 1000 × 999 gives 999 × 333 / 1000 = 332.667, rounded to 333.
    // Percentage 50 on 4001 × 3001 gives 2000.5 × 1500.5, rounded up to 2001 × 1501. byMaxSize
    // 1000 × 10 on 4000 × 3000 is bound by the height, so the width is 4000 × 10 / 3000 = 13.3,
    // kept as 13. dontEnlarge holds each side to the photo's for the other types, yet percentage
    // 150 still grows 400 × 300 to 600 × 450.
    const Case cases[] = {
        {KVResizeType::byWidth, 1000, none, none, false, {4000, 3000}, {1000, 750}},
        {KVResizeType::byWidth, 5000, none, none, true, {4000, 3000}, {4000, 3000}},
        {KVResizeType::byWidth, 5000, none, none, false, {4000, 3000}, {5000, 3750}},
        {KVResizeType::byWidth, 4000, none, none, true, {4000, 3000}, {4000, 3000}},
        {KVResizeType::byWidth, 333, none, none, false, {1000, 999}, {333, 333}},
        {KVResizeType::byHeight, none, 750, none, false, {4000, 3000}, {1000, 750}},
        {KVResizeType::byHeight, none, 5000, none, true, {4000, 3000}, {4000, 3000}},
        {KVResizeType::percentage, none, none, 50, false, {4001, 3001}, {2001, 1501}},
        {KVResizeType::percentage, none, none, 150, true, {400, 300}, {600, 450}},
        {KVResizeType::percentage, none, none, 0, false, {4000, 3000}, {1, 1}},
        {KVResizeType::freeSize, 500, 500, none, false, {4000, 3000}, {500, 500}},
        {KVResizeType::freeSize, 5000, 500, none, true, {4000, 3000}, {4000, 500}},
        {KVResizeType::byMaxSize, 800, 800, none, false, {3000, 4000}, {600, 800}},
        {KVResizeType::byMaxSize, 800, 800, none, false, {4000, 3000}, {800, 600}},
        {KVResizeType::byMaxSize, 5000, 5000, none, true, {4000, 3000}, {4000, 3000}},
        {KVResizeType::byMaxSize, 5000, 5000, none, false, {4000, 3000}, {5000, 3750}},
        {KVResizeType::byMaxSize, 1000, 10, none, false, {4000, 3000}, {13, 10}},
        // A value the type needs is missing: the photo keeps its size.
        {KVResizeType::byWidth, none, 100, 10, false, {4000, 3000}, {4000, 3000}},
        {KVResizeType::byMaxSize, 800, none, none, false, {4000, 3000}, {4000, 3000}},
        // Zero, negative and absurd values from a preset never give a side below 1, and huge ones
        // stop at the largest image side instead of overflowing.
        {KVResizeType::byWidth, 0, none, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::byWidth, -200, none, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::byHeight, none, -1, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::freeSize, -5, 0, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::percentage, none, none, -50, false, {4000, 3000}, {1, 1}},
        {KVResizeType::byMaxSize, 800, -10, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::byMaxSize, -800, 600, none, false, {4000, 3000}, {1, 1}},
        {KVResizeType::byMaxSize, huge, 600, none, false, {4000, 3000}, {800, 600}},
        {KVResizeType::byWidth, huge, none, none, false, {4000, 3000}, {10000000, 7500000}},
    };
    for (const Case &c : cases) {
        // The trace names the row, so a failure in the table can be traced to its case.
        SCOPED_TRACE(testing::Message()
            << "type " << rawValue(c.type) << " photo " << c.photo.width() << "x" << c.photo.height()
            << " expected " << c.expected.width() << "x" << c.expected.height());
        EXPECT_EQ(KVPreviewHelper::targetSize(
                      settings(c.type, c.width, c.height, c.percentage, c.dontEnlarge), c.photo),
            c.expected);
    }
}

TEST(KVPreviewHelper, TheRequestedSizeKeepsSidesBelowOne)
{
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    // requestedSize, unlike targetSize, keeps zero and negative sides; a value below the int
    // range, such as minus the largest qint64, ends at the smallest int on both sides rather than
    // wrapping.
    constexpr int least = std::numeric_limits<int>::min();
    const auto none = std::nullopt;
    struct Case
    {
        KVResizeType type;
        std::optional<qint64> width, height, percentage;
        QSize expected;
    };
    // Heights follow the width in proportion to 4000 × 3000, so byWidth -200 asks for -200 × -150,
    // while freeSize passes both values through as -5 × 0.
    const Case cases[] = {
        {KVResizeType::byWidth, 1000, none, none, {1000, 750}},
        {KVResizeType::byWidth, 0, none, none, {0, 0}},
        {KVResizeType::byWidth, -200, none, none, {-200, -150}},
        {KVResizeType::byHeight, none, 0, none, {0, 0}},
        {KVResizeType::percentage, none, none, 0, {0, 0}},
        {KVResizeType::freeSize, -5, 0, none, {-5, 0}},
        {KVResizeType::byWidth, -huge, none, none, {least, least}},
    };
    for (const Case &c : cases) {
        const KVResizeSettings resize = settings(c.type, c.width, c.height, c.percentage, false);
        SCOPED_TRACE(testing::Message() << "type " << rawValue(c.type) << " expected " << c.expected.width()
                                        << "x" << c.expected.height());
        EXPECT_EQ(KVPreviewHelper::requestedSize(resize, {4000, 3000}), c.expected);
        // For every row here, targetSize is the requested size with each side raised to at least
        // 1.
        EXPECT_EQ(KVPreviewHelper::targetSize(resize, {4000, 3000}), c.expected.expandedTo({1, 1}));
    }
}

TEST(KVPreviewHelper, ResizesTheUprightPhotoToTheExactTargetSize)
{
    // A photo stored 400 × 300 with orientation 6 is 300 × 400 upright; by width 150 it becomes
    // 150 × 200, not the 150 × 113 that the stored raster would give.
    const platform::Image stored(fixtures::uniform(400, 300, {200, 100, 50}));
    // The resize is handed the already turned image, so its target is worked out from 300 × 400.
    const platform::Image upright = fixOrientation(stored, 6);
    const platform::Image resized = KVPreviewHelper::resizeCIImage(
        upright, settings(KVResizeType::byWidth, 150, std::nullopt, std::nullopt, false));
    EXPECT_EQ(resized.size(), QSize(150, 200));
    // With a uniform fill, the last row and column must still carry the source colour.
    EXPECT_EQ(fixtures::pixel(resized, 149, 199), (std::vector<double> {200, 100, 50}));

    const platform::Image tiny = KVPreviewHelper::resizeCIImage(
        upright, settings(KVResizeType::percentage, std::nullopt, std::nullopt, 0, false));
    // Percentage 0 requests 0 × 0, which the target raises to 1 × 1, so an image is still made.
    EXPECT_EQ(tiny.size(), QSize(1, 1));
    // A null image yields a null result rather than a resize.
    EXPECT_TRUE(
        KVPreviewHelper::resizeCIImage(platform::Image(), settings(KVResizeType::byWidth, 10, {}, {}, false))
            .isNull());
}

TEST(KVPreviewHelper, ClearingTemporaryFilesTouchesNothingOutsideItsOwnFolder)
{
    testsupport::TempDir dataHome;
    // Setting XDG_DATA_HOME before any path is read puts the application folder, and the temporary
    // folder under it, inside the throwaway folder.
    testsupport::ScopedEnv env("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QString applicationFolder = *platform::StandardPaths::applicationSupportFolder();
    testsupport::TempDir elsewhere;
    // This file lies outside the application folder and is reached below only through links, so
    // its content shows whether clearing followed them.
    const QString precious = elsewhere.write(QStringLiteral("precious.jpg"), "user's photo");

    // Nothing to clear yet, and no folder: nothing happens.
    KVPreviewHelper::clearTemporaryFiles();

    const std::optional<QString> folder = KVPreviewHelper::temporaryFilesFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->startsWith(applicationFolder + QLatin1Char('/')));
    // These sit in the application folder beside the temporary one, one sharing a name with a file
    // inside it, and must survive the clearing.
    const QString presets = QDir(applicationFolder).filePath(QStringLiteral("presets.plist"));
    const QString presetsCopy = QDir(applicationFolder).filePath(QStringLiteral("presets.plist.unreadable"));
    for (const QString &path : {presets, presetsCopy}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<plist/>");
    }
    const QDir temporary(*folder);
    // The QFile is a temporary, so the file is created empty and closed at the end of the
    // statement.
    QFile(temporary.filePath(QStringLiteral("preview.png"))).open(QIODevice::WriteOnly);
    QFile(temporary.filePath(QStringLiteral("presets.plist"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(temporary.mkpath(QStringLiteral("nested/deeper")));
    // One link to a folder and one to a file: clearing must remove the links without touching what
    // they point to.
    ASSERT_TRUE(QFile::link(elsewhere.path(), temporary.filePath(QStringLiteral("link-to-folder"))));
    ASSERT_TRUE(QFile::link(precious, temporary.filePath(QStringLiteral("link-to-file"))));

    KVPreviewHelper::clearTemporaryFiles();

    // The folder itself stays, emptied of every entry, hidden and system ones included.
    EXPECT_TRUE(QDir(*folder).exists());
    EXPECT_TRUE(QDir(*folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)
                    .isEmpty());
    EXPECT_TRUE(QFile::exists(presets));
    EXPECT_TRUE(QFile::exists(presetsCopy));
    EXPECT_EQ(testsupport::readFile(precious), QByteArray("user's photo"));

    // A link standing where the folder should be is not followed.
    ASSERT_TRUE(QDir(*folder).removeRecursively());
    // The temporary folder's path is now a link to the folder holding the precious file.
    ASSERT_TRUE(QFile::link(elsewhere.path(), *folder));
    KVPreviewHelper::clearTemporaryFiles();
    EXPECT_EQ(testsupport::readFile(precious), QByteArray("user's photo"));
}
