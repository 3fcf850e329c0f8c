#pragma once

#include "model/KVNotification.h"

#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace platform {
struct Notification;
}

/// A panel of the options table that knows the row it shows. The table tells it each time it
/// hands the panel out; the notifications the panel posts carry that row in their user info
/// ("optionsRow") beside the panel itself as object, so whoever answers them finds the panel's row
/// without searching the table. A reload may put a panel aside with the row it last had, so an
/// answer checks that the row still shows the posting panel. Main thread only.
class KVOptionsRowCell
{
public:
    virtual ~KVOptionsRowCell() = default;

    /// The row the table shows the panel in; none before the table hands it out.
    std::optional<qint64> optionsRow() const { return m_optionsRow; }
    void setOptionsRow(std::optional<qint64> row) { m_optionsRow = row; }

    /// The row a panel's notification carries; none for notifications of other posters.
    static std::optional<qint64> optionsRowOf(const platform::Notification &notification);

protected:
    /// Posts `name` on the default centre with `object` (the panel) and the panel's row.
    void postFromRow(KVNotification name, const void *object) const;

private:
    std::optional<qint64> m_optionsRow;
};
