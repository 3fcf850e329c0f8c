#pragma once

#include "model/KVValueRange.h"
#include "model/RawEnum.h"

/// The output format setting of a batch: the output type and the JPEG quality.
class KVFormatSettings
{
public:
    /// Keys of the format section of a preset.
    enum class KVFormatDefaultsKeys {
        outputType,
        keepOriginalQuality,
        quality,
    };

    /// The output type; `dontChange` keeps the source's type.
    enum class KVOutputType : qint64 {
        dontChange = 0,
        JPEG = 1,
        PNG = 2,
        GIF = 3,
        BMP = 4,
        TIFF = 5,
    };

    /// What the quality field accepts, in percent.
    static constexpr KVValueRange qualityRange {1, 100};

    bool isFormatEnabled() const { return m_isFormatEnabled; }
    /// Switching off resets every other field, every time.
    void setIsFormatEnabled(bool enabled);
    /// Every field except the enabling flag back to its default.
    void resetToDefaults();

    KVOutputType fileType = KVOutputType::dontChange;
    /// Reuse the quality estimated from a JPEG source instead of `quality`.
    bool keepOriginalQuality = true;
    /// JPEG quality in percent.
    qint64 quality = 80;

private:
    bool m_isFormatEnabled = false;
};

template<>
struct StringEnumTraits<KVFormatSettings::KVFormatDefaultsKeys>
{
    static constexpr std::array raw = {"outputType", "keepOriginalQuality", "quality"};
};

template<>
struct IntegerEnumTraits<KVFormatSettings::KVOutputType>
{
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 5;
};
