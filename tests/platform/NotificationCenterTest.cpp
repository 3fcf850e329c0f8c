/*
 * Checks NotificationCenter's matching and lifetime rules. An observer with a null sender hears
 * every sender, one with an empty name hears every name, and observers run in the order they were
 * added. Removal during delivery takes effect at once, owner-bound observers go with their
 * QObject, and a handler may post again.
 */
#include "platform/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    NotificationCenter center;
    // Only the addresses of these ints matter; they serve as two distinct senders.
    int senderA = 0;
    int senderB = 0;
    QStringList calls;
    center.addObserver(QStringLiteral("changed"), nullptr, [&](const Notification &n) {
        calls << QStringLiteral("any:%1").arg(n.userInfo.value(QStringLiteral("k")).toString());
    });
    center.addObserver(
        QStringLiteral("changed"), &senderA, [&](const Notification &) { calls << QStringLiteral("A"); });
    center.addObserver(
        QStringLiteral("other"), nullptr, [&](const Notification &) { calls << QStringLiteral("other"); });
    center.addObserver(
        QString(), nullptr, [&](const Notification &n) { calls << QStringLiteral("all:") + n.name; });

    center.post(QStringLiteral("changed"), &senderA, {{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(
        calls, (QStringList {QStringLiteral("any:v"), QStringLiteral("A"), QStringLiteral("all:changed")}));
    calls.clear();
    // senderB does not match the sender-bound observer, and no userInfo is given, so the key reads
    // back empty.
    center.post(QStringLiteral("changed"), &senderB);
    EXPECT_EQ(calls, (QStringList {QStringLiteral("any:"), QStringLiteral("all:changed")}));
    calls.clear();
    center.post(QStringLiteral("unknown"));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("all:unknown")}));
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreNotCalled)
{
    NotificationCenter center;
    int second = 0;
    // Captured by reference and assigned before the post, so the first handler removes the second
    // observer by its real token.
    NotificationCenter::Token secondToken = 0;
    center.addObserver(
        QStringLiteral("n"), nullptr, [&](const Notification &) { center.removeObserver(secondToken); });
    secondToken = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { ++second; });
    center.post(QStringLiteral("n"));
    // The second observer was due in the same delivery, yet being removed first keeps it from
    // running.
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, ObserversGoWithTheirOwner)
{
    NotificationCenter center;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    center.addObserver(owner.get(), QStringLiteral("n"), nullptr, [&](const Notification &) { ++calls; });
    center.post(QStringLiteral("n"));
    owner.reset();
    // Destroying the owner must drop its observer, so this second post adds no call.
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 1);

    QObject kept;
    center.addObserver(&kept, QStringLiteral("n"), nullptr, [&](const Notification &) { ++calls; });
    center.removeObservers(&kept);
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AnObserverMayPostFromItsHandler)
{
    NotificationCenter center;
    QStringList calls;
    center.addObserver(QStringLiteral("first"), nullptr, [&](const Notification &) {
        calls << QStringLiteral("first");
        center.post(QStringLiteral("second"));
    });
    center.addObserver(
        QStringLiteral("second"), nullptr, [&](const Notification &) { calls << QStringLiteral("second"); });
    center.post(QStringLiteral("first"));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
}
