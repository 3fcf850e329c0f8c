/*
 * Swaps Qt's message handler for one that appends each message to a single list at file scope, and
 * restores the previous handler when the capture ends.
 */
#include "support/MessageCapture.h"

namespace testsupport {

namespace {

// The handler is a plain function with no context argument, so the lines can only go into a shared
// list at file scope.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured.append(message);
}

} // namespace

MessageCapture::MessageCapture()
    : m_previous(qInstallMessageHandler(capture))
{
    // Clearing on both creation and destruction keeps messages from one capture out of the next.
    captured.clear();
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    captured.clear();
}

const QStringList &MessageCapture::messages() const
{
    return captured;
}

bool MessageCapture::contains(const QString &text) const
{
    for (const QString &message : captured) {
        if (message.contains(text))
            return true;
    }
    return false;
}

} // namespace testsupport
