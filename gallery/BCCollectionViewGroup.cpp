/*
 * Groups a run of consecutive items under a title. The collapsed state is not kept in the object:
 * it is read from and written to the platform user defaults under a key built from the title, so
 * groups with the same title share one state and renaming a group changes which state it reads.
 * Setting the state saves the defaults at once and then emits collapsedChanged.
 */
#include "gallery/BCCollectionViewGroup.h"

#include "platform/UserDefaults.h"

BCCollectionViewGroup *BCCollectionViewGroup::groupWithTitle(
    const QString &title, IndexRange range, QObject *parent)
{
    return new BCCollectionViewGroup(title, range, parent);
}

BCCollectionViewGroup::BCCollectionViewGroup(const QString &title, IndexRange range, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_itemRange(range)
{ }

QString BCCollectionViewGroup::defaultsIdentifier() const
{
    return QStringLiteral("collectionGroup%1Status").arg(m_title);
}

bool BCCollectionViewGroup::isCollapsed() const
{
    return platform::UserDefaults::standard().boolForKey(defaultsIdentifier());
}

void BCCollectionViewGroup::setIsCollapsed(bool collapsed)
{
    auto &defaults = platform::UserDefaults::standard();
    // The signal is emitted even when the stored value does not change.
    defaults.setBool(defaultsIdentifier(), collapsed);
    defaults.synchronize();
    Q_EMIT collapsedChanged();
}

QString BCCollectionViewGroup::description() const
{
    // Example: a group titled Photos over items 10 to 14 gives "Photos {10, 5}".
    return QStringLiteral("%1 {%2, %3}").arg(m_title).arg(m_itemRange.location).arg(m_itemRange.length);
}
