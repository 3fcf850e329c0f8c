#pragma once

#include "model/RawEnum.h"

#include <optional>
#include <utility>

/// The metadata setting of a batch: which kinds of metadata are kept in the output.
class KVMetadataSettings
{
public:
    /// A set of metadata kinds over one stored integer; a set bit means that kind is kept.
    /// Every integer is accepted and unknown bits are kept.
    struct KVMetadataOptions
    {
        qint64 rawValue = 0;

        constexpr KVMetadataOptions() = default;
        constexpr explicit KVMetadataOptions(qint64 raw)
            : rawValue(raw)
        { }

        static constexpr KVMetadataOptions gps() { return KVMetadataOptions(1); }
        static constexpr KVMetadataOptions camera() { return KVMetadataOptions(2); }
        static constexpr KVMetadataOptions copyright() { return KVMetadataOptions(4); }
        /// The three kinds together (7).
        static constexpr KVMetadataOptions all() { return KVMetadataOptions(7); }

        constexpr bool operator==(const KVMetadataOptions &) const = default;

        constexpr KVMetadataOptions unionWith(KVMetadataOptions other) const
        {
            return KVMetadataOptions(rawValue | other.rawValue);
        }
        constexpr KVMetadataOptions intersection(KVMetadataOptions other) const
        {
            return KVMetadataOptions(rawValue & other.rawValue);
        }
        constexpr KVMetadataOptions symmetricDifference(KVMetadataOptions other) const
        {
            return KVMetadataOptions(rawValue ^ other.rawValue);
        }
        constexpr KVMetadataOptions subtracting(KVMetadataOptions other) const
        {
            return KVMetadataOptions(rawValue & ~other.rawValue);
        }
        /// True when every bit of `member` is set here.
        constexpr bool contains(KVMetadataOptions member) const
        {
            return (rawValue & member.rawValue) == member.rawValue;
        }
        constexpr bool isSubset(KVMetadataOptions of) const { return of.contains(*this); }
        constexpr bool isDisjoint(KVMetadataOptions with) const { return (rawValue & with.rawValue) == 0; }
        constexpr bool isEmpty() const { return rawValue == 0; }

        /// Adds the member; reports whether it was new, and the member (or the part already held).
        std::pair<bool, KVMetadataOptions> insert(KVMetadataOptions member)
        {
            const KVMetadataOptions old = intersection(member);
            if (old == member)
                return {false, old};
            rawValue |= member.rawValue;
            return {true, member};
        }
        /// Removes the member; reports the part that was held, or none.
        std::optional<KVMetadataOptions> remove(KVMetadataOptions member)
        {
            const KVMetadataOptions held = intersection(member);
            if (held.isEmpty())
                return std::nullopt;
            rawValue &= ~member.rawValue;
            return held;
        }
        /// Adds the member; reports the former intersection when it was not empty.
        std::optional<KVMetadataOptions> update(KVMetadataOptions member)
        {
            const KVMetadataOptions held = intersection(member);
            rawValue |= member.rawValue;
            if (held.isEmpty())
                return std::nullopt;
            return held;
        }
    };

    bool isMetadataEnabled() const { return m_isMetadataEnabled; }
    /// Switching off keeps every kind again, every time.
    void setIsMetadataEnabled(bool enabled);
    void resetToDefaults();

    /// The kinds that are kept; the others are removed from the output while the setting is on.
    KVMetadataOptions metadataOptions = KVMetadataOptions::all();

private:
    bool m_isMetadataEnabled = false;
};
