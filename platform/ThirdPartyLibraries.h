#pragma once

#include <QList>
#include <QString>

namespace platform {

/// One library that Korvane is built on, as the about window lists it.
struct ThirdPartyLibrary
{
    QString name;
    /// The version in use: the running library's own where it tells it, else the one built against.
    QString version;
    /// The licence's short name (SPDX where there is one).
    QString licence;
};

/// The libraries shipped with or loaded by Korvane, in the order the about window lists them.
QList<ThirdPartyLibrary> thirdPartyLibraries();

} // namespace platform
