/*
 * Holds the single ordered table of watermark kinds, title keys and dark icon names shared by the
 * add list and the type pop-ups. Helpers pick an entry by row, swap an icon name between its dark
 * and light forms, and fill a pop-up from the table.
 */
#include "panels/KVWatermarkTypeMenu.h"

#include "controls/DSImagePopUpButton.h"
#include "model/Localizer.h"

#include <QSignalBlocker>

#include <algorithm>

const QList<KVWatermarkTypeEntry> &watermarkTypeEntries()
{
    // Built once on the first call; every caller gets the same list.
    static const QList<KVWatermarkTypeEntry> entries = {
        {KVWatermarkType::text, QStringLiteral("watermarkType.text"), QStringLiteral("wmTypeTextDarkIcon")},
        {KVWatermarkType::image, QStringLiteral("watermarkType.image"),
            QStringLiteral("wmTypeImageDarkIcon")},
        {KVWatermarkType::datestamp, QStringLiteral("watermarkType.datestamp"),
            QStringLiteral("wmTypeDatestampDarkIcon")},
        {KVWatermarkType::script, QStringLiteral("watermarkType.script"),
            QStringLiteral("wmTypeScriptDarkIcon")},
    };
    return entries;
}

const KVWatermarkTypeEntry &watermarkTypeEntryForRow(qint64 row)
{
    const auto &entries = watermarkTypeEntries();
    // Out-of-range rows are clamped: -3 gives the text entry and 9 gives the script entry.
    return entries.at(std::clamp<qint64>(row, 0, entries.size() - 1));
}

QString watermarkTypeIconName(const QString &name, bool highlighted)
{
    QString result = name;
    // The replacement works on a copy; the name passed in is unchanged.
    return highlighted ? result.replace(QStringLiteral("Dark"), QStringLiteral("Light"))
                       : result.replace(QStringLiteral("Light"), QStringLiteral("Dark"));
}

void fillWatermarkTypeMenu(DSImagePopUpButton &popUp)
{
    // The blocker keeps clearing and adding items from emitting the pop-up's signals.
    const QSignalBlocker blocker(&popUp);
    popUp.clear();
    for (const KVWatermarkTypeEntry &entry : watermarkTypeEntries())
        popUp.addItemWithImage(Localizer::localizedStringForKey(entry.titleKey), entry.iconName,
            QVariant::fromValue(qint64(entry.type)));
}
