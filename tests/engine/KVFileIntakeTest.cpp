#include "engine/KVFileIntake.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

// The intake of the shell and of the command-line driver: what is taken, what is refused and what
// is missing, with the folders handed in.
TEST(KVFileIntake, TakesPhotosOnceRefusesAnimationsAndNamesMissingPaths)
{
    testsupport::TempDir dir;
    const QString photo = dir.write(QStringLiteral("trip/a.jpg"), "jpeg by name");
    dir.write(QStringLiteral("trip/notes.txt"), "words");
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("trip/deep"))));
    vips::VImage strip = fixtures::uniform(4, 8, {200, 30, 30}).copy();
    strip.set("page-height", 4);
    const QString animation = fixtures::write(strip, dir.file(QStringLiteral("trip/deep/moving.gif")));
    const QString still =
        fixtures::write(fixtures::uniform(4, 4, {0, 0, 0}), dir.file(QStringLiteral("still.gif")));
    const QString missing = dir.file(QStringLiteral("gone.jpg"));

    const KVFileIntakeResult result =
        KVFileIntake::takeIn({dir.file(QStringLiteral("trip/")), photo, still, missing, still});

    EXPECT_EQ(result.acceptedPaths, (QStringList {photo, still}));
    EXPECT_EQ(result.refusedAnimations, QStringList {animation});
    EXPECT_EQ(result.missingPaths, QStringList {missing});
    const QString trip = dir.file(QStringLiteral("trip"));
    EXPECT_EQ(result.rootFolders, (QMap<QString, QString> {{trip, trip}}));

    EXPECT_EQ(KVFileIntake::gifFrameCount(animation), 2);
    EXPECT_EQ(KVFileIntake::gifFrameCount(still), 1);
    EXPECT_EQ(KVFileIntake::gifFrameCount(photo), std::nullopt);
    EXPECT_TRUE(KVFileIntake::takeIn({photo}, {QStringLiteral("public.png")}).acceptedPaths.isEmpty());
}
