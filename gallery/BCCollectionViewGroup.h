#pragma once

#include "gallery/IndexSet.h"

#include <QObject>
#include <QString>

/// A section of the grid over consecutive items, with a title and a collapsed state kept in the
/// user defaults under "collectionGroup<title>Status".
class BCCollectionViewGroup : public QObject
{
    Q_OBJECT
public:
    static BCCollectionViewGroup *groupWithTitle(
        const QString &title, IndexRange range, QObject *parent = nullptr);

    BCCollectionViewGroup(const QString &title, IndexRange range, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    IndexRange itemRange() const { return m_itemRange; }
    void setItemRange(IndexRange range) { m_itemRange = range; }

    QString defaultsIdentifier() const;
    bool isCollapsed() const;
    /// Stores the state and saves the defaults at once.
    void setIsCollapsed(bool collapsed);

    QString description() const;

Q_SIGNALS:
    void collapsedChanged();

private:
    QString m_title;
    IndexRange m_itemRange;
};
