#pragma once

#include "model/KVWatermarkKeys.h"

#include <QList>
#include <QString>

class DSImagePopUpButton;

/// One kind of watermark as the add list and the type pop-ups show it.
struct KVWatermarkTypeEntry
{
    KVWatermarkType type;
    QString titleKey; ///< localisation key of the title
    QString iconName; ///< the dark icon; its "Light" twin is shown while highlighted
};

/// The four kinds, in raw-value order: an entry's index is its type's raw value.
const QList<KVWatermarkTypeEntry> &watermarkTypeEntries();

/// The entry of a row of the add list; rows beyond the last are shown as the last.
const KVWatermarkTypeEntry &watermarkTypeEntryForRow(qint64 row);

/// The name with every "Dark" replaced by "Light" (highlighted) or every "Light" by "Dark".
QString watermarkTypeIconName(const QString &name, bool highlighted);

/// Fills a type pop-up with the four kinds (item index = raw value, item data = raw value), each
/// with its localised title and dark icon; replaces any items it had. Nothing is selected anew.
void fillWatermarkTypeMenu(DSImagePopUpButton &popUp);
