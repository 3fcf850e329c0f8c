#pragma once

#include <QUrl>

/// The addresses of Korvane's own web pages.
namespace KVPageLinks {

/// The user guide, opened by the Help command.
inline QUrl help()
{
    return QUrl(QStringLiteral("https://korvane.app/guide/"));
}

/// The product's home page, opened by the Home Page command.
inline QUrl home()
{
    return QUrl(QStringLiteral("https://korvane.app/"));
}

/// Every feature of Korvane, linked from the welcome window.
inline QUrl completeFeatureList()
{
    return QUrl(QStringLiteral("https://korvane.app/features/"));
}

/// The libraries Korvane is built on and their licences, linked from the about window.
inline QUrl thirdPartyLibs()
{
    return QUrl(QStringLiteral("https://korvane.app/acknowledgements/"));
}

} // namespace KVPageLinks
