#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {
class UserDefaults;
}

/// One release announced by an update feed.
struct AppcastEntry
{
    QString version;
    QString title;
    QUrl link;
};

/// The newest release of an update feed: an RSS document whose items carry a version, either as
/// an enclosure attribute or as a child element named "shortVersionString" or "version" (any
/// namespace; the short version wins). None when the document holds no such item or is not XML.
std::optional<AppcastEntry> newestAppcastEntry(const QByteArray &feed);

/// Compares dotted versions number by number ("2.10" is newer than "2.9"; "2.0" equals "2.0.0");
/// negative, zero or positive.
int compareVersions(const QString &a, const QString &b);

/// Checks for a newer Korvane when the user asks, and only then: it reads the feed whose address
/// is stored in the user default "updateFeedURL" (http, https or file), compares the newest
/// version there with the running one and reports the outcome. Without an address, or without a
/// network, it says so; nothing is downloaded or installed.
class Updater : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        upToDate,
        updateAvailable,
        noFeed,
        unreachable,
        unreadableFeed,
    };
    struct Result
    {
        Outcome outcome = Outcome::noFeed;
        QString currentVersion;
        AppcastEntry newest; ///< for upToDate and updateAvailable
        QString detail; ///< the address or the network's error text
    };

    static QString feedUrlKey() { return QStringLiteral("updateFeedURL"); }

    explicit Updater(platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~Updater() override;

    /// Starts a check; `checkFinished` follows, also when no check can be made. A check asked for
    /// while one runs is dropped.
    void checkForUpdates();
    bool isChecking() const { return m_reply != nullptr; }

    /// The outcome for a fetched feed.
    static Result evaluate(const QByteArray &feed, const QString &currentVersion, const QString &address);

    /// Tells the user the outcome in an alert.
    static void presentResult(const Result &result);

Q_SIGNALS:
    void checkFinished(const Updater::Result &result);

private:
    void finishReply();

    platform::UserDefaults &m_defaults;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
};
