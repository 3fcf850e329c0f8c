#pragma once

#include <QtGlobal>

#include <initializer_list>
#include <limits>
#include <set>

/// "No index": the value every index field and result of the grid family uses for none.
inline constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

/// A range of indexes: `location` and `length`.
struct IndexRange
{
    qint64 location = 0;
    qint64 length = 0;

    qint64 end() const { return location + length; }
    bool contains(qint64 index) const { return index >= location && index < end(); }
    friend bool operator==(const IndexRange &, const IndexRange &) = default;
};

/// An ordered set of item indexes.
class IndexSet
{
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<qint64> indexes)
        : m_indexes(indexes)
    { }
    static IndexSet withRange(IndexRange range)
    {
        IndexSet set;
        for (qint64 i = range.location; i < range.end(); ++i)
            set.add(i);
        return set;
    }

    void add(qint64 index) { m_indexes.insert(index); }
    void remove(qint64 index) { m_indexes.erase(index); }
    void clear() { m_indexes.clear(); }
    bool contains(qint64 index) const { return m_indexes.count(index) != 0; }
    bool isEmpty() const { return m_indexes.empty(); }
    qint64 count() const { return qint64(m_indexes.size()); }
    /// The lowest index, or kNotFound when empty.
    qint64 firstIndex() const { return m_indexes.empty() ? kNotFound : *m_indexes.begin(); }
    /// The highest index, or kNotFound when empty.
    qint64 lastIndex() const { return m_indexes.empty() ? kNotFound : *m_indexes.rbegin(); }

    /// Every index of this set except `index`.
    IndexSet indexSetByRemovingIndex(qint64 index) const
    {
        IndexSet copy = *this;
        copy.remove(index);
        return copy;
    }

    auto begin() const { return m_indexes.begin(); }
    auto end() const { return m_indexes.end(); }
    friend bool operator==(const IndexSet &, const IndexSet &) = default;

private:
    std::set<qint64> m_indexes;
};
