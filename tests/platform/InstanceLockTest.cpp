#include "platform/InstanceLock.h"

#include "platform/ChildProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::InstanceLock;

// One holder at a time; the lock ends with its holder, and a child process started meanwhile
// (the optimiser, say) does not keep it after the holder is gone.
TEST(InstanceLock, OneHolderAtATimeAndNoneAfterIt)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("new folder/korvane.lock"));
    platform::ChildProcess child(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    {
        InstanceLock first(path);
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.tryLock());
        EXPECT_FALSE(InstanceLock(path).tryLock());
        ASSERT_TRUE(child.start());
    }
    // The child lets go of its copy of the descriptor while its program starts.
    InstanceLock next(path);
    EXPECT_TRUE(testsupport::waitUntil([&] { return next.tryLock(); }));
    child.terminate();
    child.waitUntilExit();
}
