#pragma once

#include "RecordingModalRunner.h"
#include "app/AppDelegate.h"
#include "app/FeedbackReporter.h"
#include "app/KVMainEditorWindowController.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/// A delegate over its own user defaults and report folder, in a temporary folder; it is the
/// application's delegate while the test runs.
class AppDelegateFixture : public testing::Test
{
protected:
    void SetUp() override { makeDelegate(); }

    void makeDelegate()
    {
        delegate.reset();
        reporter = std::make_unique<FeedbackReporter>(defaults, dir.file(QStringLiteral("Korvane.running")),
            dir.file(QStringLiteral("Korvane.log")), dir.path());
        delegate = std::make_unique<AppDelegate>(defaults, *reporter);
        ASSERT_EQ(AppDelegate::shared(), delegate.get());
    }

    KVMainEditorWindowController &window() { return *delegate->mainEditorController(); }

    /// The welcome window and the quick tour are recorded, never run.
    RecordingModalRunner modalWindows;
    testsupport::TempDir dir;
    platform::UserDefaults defaults {dir.file(QStringLiteral("Korvane.plist"))};
    std::unique_ptr<FeedbackReporter> reporter;
    std::unique_ptr<AppDelegate> delegate;
};
