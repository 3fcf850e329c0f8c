#include "platform/TemporaryOutputFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::TemporaryOutputFile;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

bool writeAll(TemporaryOutputFile &file, const QByteArray &bytes)
{
    return ::write(file.descriptor(), bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(TemporaryOutputFile, ANameTakenAfterItWasChosenIsNeverReplaced)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("photo.jpg"));

    // Nowhere else to go: the commit fails, the other file stays and no temporary file is left.
    {
        TemporaryOutputFile file(target);
        ASSERT_TRUE(file.isValid());
        ASSERT_TRUE(writeAll(file, "mine"));
        dir.write(QStringLiteral("photo.jpg"), "theirs");
        EXPECT_FALSE(file.commitWithoutReplacing().has_value());
        EXPECT_FALSE(file.errorString().isEmpty());
    }
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("photo.jpg")});

    // The next names are asked for until one is free; taken ones are passed over.
    dir.write(QStringLiteral("photo 2.jpg"), "also theirs");
    int counter = 1;
    TemporaryOutputFile file(target);
    ASSERT_TRUE(writeAll(file, "mine"));
    const std::optional<QString> placed = file.commitWithoutReplacing(
        [&] { return std::optional(dir.file(QStringLiteral("photo %1.jpg").arg(++counter))); });
    ASSERT_EQ(placed, dir.file(QStringLiteral("photo 3.jpg")));
    EXPECT_EQ(readFile(*placed), "mine");
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(readFile(dir.file(QStringLiteral("photo 2.jpg"))), "also theirs");
    EXPECT_EQ(entries(dir.path()).size(), 3);
}

TEST(TemporaryOutputFile, WritersRacingForTheSameNamesKeepEveryFile)
{
    // Several writers (as two batches writing into one folder) that each choose names without
    // knowing of the others: every file written ends up under a name of its own.
    TempDir dir;
    constexpr int writers = 6;
    constexpr int filesPerWriter = 25;
    std::atomic<int> failures {0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < filesPerWriter; ++i) {
                int counter = 1;
                const auto name = [&] { return dir.file(QStringLiteral("out %1.jpg").arg(counter)); };
                TemporaryOutputFile file(name());
                const QByteArray contents = QByteArray::number(w * 1000 + i);
                if (!file.isValid() || !writeAll(file, contents) || !file.commitWithoutReplacing([&] {
                        ++counter;
                        return std::optional(name());
                    }))
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    const QStringList names = entries(dir.path());
    ASSERT_EQ(names.size(), writers * filesPerWriter);
    QSet<QByteArray> contents;
    for (const QString &name : names)
        contents.insert(readFile(dir.file(name)));
    EXPECT_EQ(contents.size(), writers * filesPerWriter);
}
