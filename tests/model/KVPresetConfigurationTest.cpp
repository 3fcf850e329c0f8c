#include "model/KVPresetConfiguration.h"

#include <gtest/gtest.h>

#include <functional>

TEST(KVPresetConfiguration, SectionsAreWrittenOnlyForEnabledSettings)
{
    using Setup = std::function<void(KVPresetConfiguration &)>;
    struct Case
    {
        const char *name;
        Setup setup;
        QVariantMap expected; // besides "name" and "creationDate"
    };
    const Case cases[] = {
        {"nothing enabled", [](KVPresetConfiguration &) {}, {}},
        {"save path only", [](KVPresetConfiguration &c) { c.savePath = QStringLiteral("/home/u/Out"); },
            {{"savePath", QStringLiteral("/home/u/Out")}}},
        {"resize by max size",
            [](KVPresetConfiguration &c) {
                c.resizeSettings.setIsResizeEnabled(true);
                c.resizeSettings.resizeType = KVResizeType::byMaxSize;
                c.resizeSettings.width = 2048;
                c.resizeSettings.height = 1536;
                c.resizeSettings.dontEnlargeSmallerImages = true;
            },
            {{"resize",
                QVariantMap {{"type", qint64(4)}, {"width", qint64(2048)}, {"height", qint64(1536)},
                    {"dontEnlargeSmallerImages", true}}}}},
        {"resize by percentage",
            [](KVPresetConfiguration &c) {
                c.resizeSettings.setIsResizeEnabled(true);
                c.resizeSettings.resizeType = KVResizeType::percentage;
                c.resizeSettings.percentage = 50;
            },
            {{"resize",
                QVariantMap {
                    {"type", qint64(2)}, {"percentage", qint64(50)}, {"dontEnlargeSmallerImages", false}}}}},
        {"optimise",
            [](KVPresetConfiguration &c) {
                c.optimizeSettings.setIsOptimizeEnabled(true);
                c.optimizeSettings.optimizeLevel = KVOptimizeSettings::KVOptimizationLevel::fifth;
            },
            {{"optimize", QVariantMap {{"level", qint64(5)}}}}},
        {"format",
            [](KVPresetConfiguration &c) {
                c.formatSettings.setIsFormatEnabled(true);
                c.formatSettings.fileType = KVFormatSettings::KVOutputType::JPEG;
                c.formatSettings.keepOriginalQuality = false;
                c.formatSettings.quality = 85;
            },
            {{"format",
                QVariantMap {
                    {"outputType", qint64(1)}, {"keepOriginalQuality", false}, {"quality", qint64(85)}}}}},
        {"metadata keeping camera data only",
            [](KVPresetConfiguration &c) {
                c.metadataSettings.setIsMetadataEnabled(true);
                c.metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions::camera();
            },
            {{"metadata", qint64(2)}}},
        {"rename without a base name",
            [](KVPresetConfiguration &c) {
                c.renameSettings.setIsRenameEnabled(true);
                c.renameSettings.numberFormat = KVRenameSettings::KVNumberFormat::twoDigits;
                c.renameSettings.digitsPosition = KVRenameSettings::KVDigitsPosition::prefix;
            },
            {{"rename",
                QVariantMap {{"paddingLengthSelectedIndex", qint64(2)}, {"digitsPosition", qint64(1)}}}}},
        {"rename with name and number",
            [](KVPresetConfiguration &c) {
                c.renameSettings.setIsRenameEnabled(true);
                c.renameSettings.name = QStringLiteral("Trip");
                c.renameSettings.startingNumber = 7;
            },
            {{"rename",
                QVariantMap {{"baseName", QStringLiteral("Trip")}, {"startingNumber", qint64(7)},
                    {"paddingLengthSelectedIndex", qint64(0)}, {"digitsPosition", qint64(0)}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVPresetConfiguration configuration;
        c.setup(configuration);
        QVariantMap expected = c.expected;
        expected.insert(QStringLiteral("name"), QStringLiteral("Web"));
        expected.insert(QStringLiteral("creationDate"), 1700000000.25);
        EXPECT_EQ(configuration.presetDictionary(QStringLiteral("Web"), 1700000000.25), expected);
    }
}

TEST(KVPresetConfiguration, WatermarksAreStoredInStackOrder)
{
    KVPresetConfiguration configuration;
    for (KVWatermarkType type :
        {KVWatermarkType::script, KVWatermarkType::text, KVWatermarkType::datestamp}) {
        auto watermark = std::make_shared<KVWatermark>();
        watermark->setType(type);
        configuration.watermarks.append(watermark);
    }
    const QVariantList stored =
        configuration.presetDictionary(QStringLiteral("p"), 0).value("watermarks").toList();
    ASSERT_EQ(stored.size(), 3);
    for (qsizetype i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].toMap(), configuration.watermarks[i]->dictionaryRepresentation());
}
