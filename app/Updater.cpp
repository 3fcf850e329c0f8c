/*
 * Checks an update feed on request and turns what it finds into a Result. checkForUpdates reads
 * the feed address from the user defaults. An unusable address gives a noFeed result delivered
 * through the event loop; otherwise it starts one GET and keeps the reply in m_reply, which turns
 * away further checks until finishReply clears it. finishReply emits checkFinished with either an
 * unreachable result or evaluate's verdict. evaluate relies on newestAppcastEntry to parse the RSS
 * and on compareVersions to order releases, and presentResult maps each outcome to a localised
 * alert.
 */
#include "app/Updater.h"

#include "app/Alerts.h"
#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "platform/StringFormat.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// A stalled transfer ends with an error after 20 s, and finishReply reports that as unreachable.
constexpr int transferTimeoutMs = 20'000;

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    // Each dot-separated part gives its leading digits, or 0 when it has none. "2.10rc1" gives [2,
    // 10], "beta" gives [0] and an empty string gives [0].
    static const QRegularExpression digits(QStringLiteral("^\\d+"));
    for (const QString &part : version.trimmed().split(u'.')) {
        const QRegularExpressionMatch match = digits.match(part);
        // Keeping 18 digits at most keeps the number below the qint64 limit, so toLongLong cannot
        // overflow.
        numbers << (match.hasMatch() ? match.captured().left(18).toLongLong() : 0);
    }
    return numbers;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    // The shorter list counts as padded with zeros. "2.0" against "2.0.0" is 0, and "2.10" against
    // "2.9" compares 10 with 9 and gives 1.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left.at(i) : 0;
        const qint64 y = i < right.size() ? right.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<AppcastEntry> newestAppcastEntry(const QByteArray &feed)
{
    std::optional<AppcastEntry> newest;
    QXmlStreamReader xml(feed);
    AppcastEntry entry;
    QString shortVersion;
    QString version;
    // Elements outside an item, such as the channel's own title and link, are ignored.
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"item") {
                inItem = true;
                // Resetting here stops values from one item carrying over into the next.
                entry = {};
                shortVersion.clear();
                version.clear();
            } else if (!inItem) {
                continue;
            } else if (name == u"title") {
                entry.title = xml.readElementText().trimmed();
            } else if (name == u"link") {
                entry.link = QUrl(xml.readElementText().trimmed());
            } else if (name == u"shortVersionString") {
                shortVersion = xml.readElementText().trimmed();
            } else if (name == u"version") {
                version = xml.readElementText().trimmed();
            } else if (name == u"enclosure") {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"shortVersionString")
                        shortVersion = attribute.value().toString().trimmed();
                    else if (attribute.name() == u"version")
                        version = attribute.value().toString().trimmed();
                    else if (attribute.name() == u"url" && entry.link.isEmpty())
                        entry.link = QUrl(attribute.value().toString().trimmed());
                }
            }
        } else if (xml.isEndElement() && xml.name() == u"item") {
            inItem = false;
            // The short version wins over the plain one.
            entry.version = shortVersion.isEmpty() ? version : shortVersion;
            // Items without any version are skipped. On equal versions the earlier item is kept,
            // because only a strictly greater version replaces it.
            if (!entry.version.isEmpty() && (!newest || compareVersions(entry.version, newest->version) > 0))
                newest = entry;
        }
    }
    // Any XML error discards everything found, even items read before the error.
    if (xml.hasError())
        return std::nullopt;
    return newest;
}

Updater::Updater(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{ }

Updater::~Updater() = default;

Updater::Result Updater::evaluate(
    const QByteArray &feed, const QString &currentVersion, const QString &address)
{
    Result result;
    result.currentVersion = currentVersion;
    result.detail = address;
    const std::optional<AppcastEntry> newest = newestAppcastEntry(feed);
    if (!newest) {
        result.outcome = Outcome::unreadableFeed;
        return result;
    }
    result.newest = *newest;
    // Equal or older counts as up to date. For example, a feed at 1.4 with 1.4.0 running is
    // upToDate.
    result.outcome =
        compareVersions(newest->version, currentVersion) > 0 ? Outcome::updateAvailable : Outcome::upToDate;
    return result;
}

void Updater::checkForUpdates()
{
    // A request made while a reply is pending is dropped.
    if (m_reply)
        return;
    const QString address = m_defaults.stringForKey(feedUrlKey()).trimmed();
    const QUrl url(address);
    const QString scheme = url.scheme();
    // The default outcome of a Result is noFeed. It is used for an empty or invalid address, or
    // one with another scheme such as ftp.
    if (address.isEmpty() || !url.isValid()
        || (scheme != u"http" && scheme != u"https" && scheme != u"file")) {
        Result result;
        result.currentVersion = platform::Bundle::main()
                                    .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                                    .toString();
        result.detail = address;
        // Delivered from the event loop, like the outcome of a real check.
        QTimer::singleShot(0, this, [this, result] { Q_EMIT checkFinished(result); });
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::finishReply);
}

void Updater::finishReply()
{
    // m_reply is cleared before any signal, so a slot may start a new check. deleteLater keeps the
    // reply usable until this function returns.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    const QString currentVersion =
        platform::Bundle::main()
            .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
            .toString();
    // The requested address becomes the detail that an unreadableFeed alert shows.
    const QString address = reply->url().toString();
    if (reply->error() != QNetworkReply::NoError) {
        Result result;
        result.outcome = Outcome::unreachable;
        result.currentVersion = currentVersion;
        // For network failures the detail is the error text instead of the address.
        result.detail = reply->errorString();
        Q_EMIT checkFinished(result);
        return;
    }
    Q_EMIT checkFinished(evaluate(reply->readAll(), currentVersion, address));
}

void Updater::presentResult(const Result &result)
{
    const auto text = [](const char *key) {
        return Localizer::localizedStringForKey(QString::fromUtf8(key));
    };
    switch (result.outcome) {
    case Outcome::upToDate:
        runAlert(text("updater.upToDate.title"),
            platform::formatString(text("updater.upToDate.info"), {result.currentVersion}),
            KVAlertStyle::informational);
        break;
    // The values fill the text's placeholders in order: newest version, running version, then
    // link.
    case Outcome::updateAvailable:
        runAlert(text("updater.updateAvailable.title"),
            platform::formatString(text("updater.updateAvailable.info"),
                {result.newest.version, result.currentVersion, result.newest.link.toString()}),
            KVAlertStyle::informational);
        break;
    case Outcome::noFeed:
        runAlert(text("updater.noFeed.title"), text("updater.noFeed.info"), KVAlertStyle::informational);
        break;
    case Outcome::unreachable:
        runAlert(text("updater.unreachable.title"),
            platform::formatString(text("updater.unreachable.info"), {result.detail}), KVAlertStyle::warning);
        break;
    case Outcome::unreadableFeed:
        runAlert(text("updater.unreadableFeed.title"),
            platform::formatString(text("updater.unreadableFeed.info"), {result.detail}),
            KVAlertStyle::warning);
        break;
    }
}
