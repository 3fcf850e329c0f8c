#pragma once

#include "RecordingModalRunner.h"
#include "app/AppDelegate.h"
#include "app/FeedbackReporter.h"
#include "app/KVMainEditorWindowController.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest/QTest>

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

    /// Shows the editor's window at `size` to a user who has launched before, and finishes the
    /// launch; a batch then writes into the folder "out" of the test's folder, which is returned.
    QString openWindowWritingIntoOut(const QSize &size)
    {
        const QString output = dir.file(QStringLiteral("out"));
        QDir().mkpath(output);
        delegate->setFolderChooser([output](const QString &) -> std::optional<QString> { return output; });
        defaults.setBool(QStringLiteral("welcomeWindowWasShown"), true);
        defaults.setBool(QStringLiteral("KVHasLaunchedBefore"), true);
        window().resize(size);
        window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        delegate->applicationDidFinishLaunching();
        return output;
    }

    /// The welcome window and the quick tour are recorded, never run.
    RecordingModalRunner modalWindows;
    testsupport::TempDir dir;
    platform::UserDefaults defaults {dir.file(QStringLiteral("Korvane.plist"))};
    std::unique_ptr<FeedbackReporter> reporter;
    std::unique_ptr<AppDelegate> delegate;
};
