#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

namespace testsupport {

/// Collects the diagnostic lines (qDebug, qWarning ...) written while it lives, instead of
/// printing them. One capture at a time, on the main thread.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &messages() const;
    /// True when some line contains the text.
    bool contains(const QString &text) const;

private:
    QtMessageHandler m_previous;
};

} // namespace testsupport
