/*
 * Pins the raw string values of the graphic handle and options view enumerations, the raw integer
 * range 0 to 4 of the metadata menu tags, and the success tag's value 2. Renaming or reordering a
 * case fails here.
 */
#include "app/KVViewTag.h"
#include "editor/KVGraphicHandle.h"
#include "panels/KVOptionsViewEnums.h"

#include "support/RawEnumExpectations.h"

#include <gtest/gtest.h>

TEST(ViewEnumerations, RawValues)
{
    testsupport::expectRawStrings<KVGraphicHandle>(
        {"upperLeft", "upperRight", "lowerLeft", "lowerRight", "none"});
    testsupport::expectRawStrings<KVOptionsViewIdentifier>({"imageWatermark", "textWatermark",
        "scriptOrDatestampWatermark", "resize", "optimize", "format", "exif", "rename"});
    testsupport::expectRawIntegers<KVMetadataMenuItemTag>(0, 4);
    EXPECT_EQ(int(KVViewTag::success), 2);
}
