/*
 * Checks that the shared UsageStatistics hands every event to its listeners whether or not it is
 * enabled, and logs an event only while enabled. MessageCapture swaps in a Qt message handler that
 * appends each message to a list, and restores the previous handler when it goes out of scope.
 */
#include "platform/UsageStatistics.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A plain function handler gets no user data, so the target list is reached through this pointer.
// While it is null, messages are dropped.
QStringList *capturedLines = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLines)
        *capturedLines << message;
}

/// Collects Qt's messages while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        capturedLines = &lines;
        m_previous = qInstallMessageHandler(captureMessage);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedLines = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler m_previous;
};

} // namespace

// Events are always handed over; the enabled state decides whether they are written to the log.
TEST(UsageStatistics, EventsAreHandedOverAndLoggedOnlyWhileEnabled)
{
    platform::UsageStatistics &statistics = platform::UsageStatistics::shared();
    QList<platform::UsageStatistics::Event> events;
    // Both listener and capture must be in place before the first event.
    const auto token = statistics.addListener([&](const auto &event) { events << event; });

    MessageCapture capture;
    statistics.setEnabled(false);
    platform::UsageStatistics::sendEvent(
        QStringLiteral("watermark"), QVariantMap {{QStringLiteral("state"), 0}});
    statistics.setEnabled(true);
    platform::UsageStatistics::sendEvent(QStringLiteral("processFiles"),
        QVariantMap {{QStringLiteral("watermarkCount"), 2}, {QStringLiteral("count"), 12}});
    platform::UsageStatistics::sendEvent(QStringLiteral("choosePreset"), QString());
    // After removal, the rename event is still logged but not received, which leaves three events.
    statistics.removeListener(token);
    platform::UsageStatistics::sendEvent(
        QStringLiteral("rename"), QVariantMap {{QStringLiteral("state"), 1}});
    // The shared instance is process-wide, so it is left disabled for later tests.
    statistics.setEnabled(false);

    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].name, QStringLiteral("watermark"));
    EXPECT_FALSE(events[0].wasRecorded);
    EXPECT_TRUE(events[1].wasRecorded);
    EXPECT_TRUE(events[2].isStringEvent);
    // QVariantMap sorts its keys, so "count" is logged before "watermarkCount" although it was
    // inserted second.
    EXPECT_EQ(capture.lines,
        (QStringList {QStringLiteral("Usage statistics: processFiles count=12, watermarkCount=2"),
            QStringLiteral("Usage statistics: choosePreset \"\""),
            QStringLiteral("Usage statistics: rename state=1")}));
}
