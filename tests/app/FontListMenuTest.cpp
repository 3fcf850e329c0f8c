/*
 * Checks the delegate's background build of the font list menu. The menu is absent right after the
 * build starts and appears later, and its completion notification is posted once, on the main
 * thread, with the delegate as object. A second test replaces the delegate mid-build and checks
 * that the finished build is dropped.
 */
#include "AppDelegateFixture.h"
#include "model/KVNotification.h"
#include "platform/FontRegistry.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontInfo>
#include <QMenu>
#include <QThread>
#include <QThreadPool>

using FontListMenu = AppDelegateFixture;

TEST_F(FontListMenu, ArrivesOnceOnTheMainThreadWithAnItemPerFace)
{
    int announcements = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(&owner,
        rawValue(KVNotification::fontListDidFinishBuilding), nullptr, [&](const platform::Notification &n) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_EQ(n.object, delegate.get());
            ++announcements;
        });
    delegate->buildFontListMenuInBackground();
    EXPECT_EQ(delegate->fontListMenu(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->fontListMenu() != nullptr; }));
    // Delivers anything still queued after the menu appeared, so a late second announcement would
    // be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);

    const QList<QAction *> items = delegate->fontListMenu()->actions();
    // One flat action per registered face, with no separators and no submenus.
    EXPECT_EQ(items.size(), qsizetype(platform::FontRegistry::shared().faces().size()));
    for (QAction *item : items) {
        EXPECT_FALSE(item->isSeparator());
        EXPECT_EQ(item->menu(), nullptr);
    }
    const auto bold = std::find_if(items.begin(), items.end(),
        [](QAction *item) { return item->data().toString() == u"LiberationSans-Bold"; });
    ASSERT_NE(bold, items.end());
    EXPECT_EQ((*bold)->text(), QStringLiteral("Liberation Sans Bold"));
    EXPECT_EQ((*bold)->font().pixelSize(), 12);
    EXPECT_TRUE(QFontInfo((*bold)->font()).bold());
}

TEST_F(FontListMenu, ABuildThatOutlivesItsDelegateIsDropped)
{
    delegate->buildFontListMenuInBackground();
    // Replaces the fixture's delegate while the build is still in flight; waitForDone lets the
    // pool finish it and processEvents delivers the result, which must not land on the new
    // delegate.
    makeDelegate();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->fontListMenu(), nullptr);
}
