#include "platform/ThirdPartyLibraries.h"

#include <gtest/gtest.h>

// The about window lists every library with its version and licence; only a library that tells
// no version of itself (Zopfli) goes without one.
TEST(ThirdPartyLibraries, EachLibraryNamesItsVersionAndLicence)
{
    const QList<platform::ThirdPartyLibrary> libraries = platform::thirdPartyLibraries();
    ASSERT_FALSE(libraries.isEmpty());
    for (const platform::ThirdPartyLibrary &library : libraries) {
        SCOPED_TRACE(library.name.toStdString());
        EXPECT_FALSE(library.licence.isEmpty());
        if (library.name != QLatin1String("Zopfli"))
            EXPECT_TRUE(library.version.contains(QLatin1Char('.'))) << library.version.toStdString();
    }
}
