#pragma once

#include "model/KVValueRange.h"
#include "model/RawEnum.h"

#include <QString>

#include <optional>

/// The rename setting of a batch: output files are named after a base name and a running number.
class KVRenameSettings
{
public:
    /// Keys of the rename section of a preset.
    enum class KVRenameDefaultsKeys {
        baseName,
        startingNumber,
        paddingLengthSelectedIndex,
        digitsPosition,
    };

    /// How many digits the number is padded to.
    enum class KVNumberFormat : qint64 {
        fourDigits = 0,
        threeDigits = 1,
        twoDigits = 2,
        oneDigit = 3,
    };

    /// Whether the number follows or precedes the base name.
    enum class KVDigitsPosition : qint64 {
        suffix = 0,
        prefix = 1,
    };

    /// The longest base name, in UTF-16 units, that the rename panel accepts.
    static constexpr qint64 baseNameMaxLength() { return 230; }
    /// What the starting-number field accepts.
    static constexpr KVValueRange startingNumberRange {0, 9999};

    bool isRenameEnabled() const { return m_isRenameEnabled; }
    /// Switching off resets every other field, every time.
    void setIsRenameEnabled(bool enabled);
    void resetToDefaults();

    /// The base name as a nullable string: a null string stands for none, both ways.
    QString nameObject() const { return name.value_or(QString()); }
    void setNameObject(const QString &value);

    std::optional<QString> name;
    std::optional<qint64> startingNumber;
    KVNumberFormat numberFormat = KVNumberFormat::fourDigits;
    KVDigitsPosition digitsPosition = KVDigitsPosition::suffix;

private:
    bool m_isRenameEnabled = false;
};

template<>
struct StringEnumTraits<KVRenameSettings::KVRenameDefaultsKeys>
{
    static constexpr std::array raw = {
        "baseName", "startingNumber", "paddingLengthSelectedIndex", "digitsPosition"};
};

template<>
struct IntegerEnumTraits<KVRenameSettings::KVNumberFormat>
{
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 3;
};

template<>
struct IntegerEnumTraits<KVRenameSettings::KVDigitsPosition>
{
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 1;
};
