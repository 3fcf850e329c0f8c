/*
 * Holds one shared list of font faces for the pop-ups: either a single placeholder row, or one row
 * per face with its PostScript name under Qt::UserRole. setItems swaps the placeholder for the
 * built rows. selectFont looks a name up in a pop-up over this model and falls back through the
 * face FontRegistry resolves.
 */
#include "panels/KVFontListModel.h"

#include "model/Localizer.h"
#include "platform/FontRegistry.h"

#include <QComboBox>
#include <QSignalBlocker>

KVFontListModel &KVFontListModel::shared()
{
    // Created on first use and never deleted here, so the pop-ups that share it are not left with
    // a destroyed model.
    static KVFontListModel *model = new KVFontListModel;
    return *model;
}

KVFontListModel::KVFontListModel(QObject *parent)
    : QStandardItemModel(parent)
{
    resetToPlaceholder();
}

void KVFontListModel::resetToPlaceholder()
{
    clear();
    appendRow(
        new QStandardItem(Localizer::localizedStringForKey(QStringLiteral("placeholder.buildingFontList"))));
    // The placeholder carries no Qt::UserRole data, so selectFont's data searches never match it.
    m_isBuilt = false;
}

void KVFontListModel::setItems(const std::vector<KVFontListItem> &items)
{
    QList<QStandardItem *> rows;
    rows.reserve(qsizetype(items.size()));
    for (const KVFontListItem &entry : items) {
        auto *item = new QStandardItem(entry.title);
        item->setData(entry.postScriptName, Qt::UserRole);
        QFont font = platform::FontRegistry::font(entry.face);
        font.setPixelSize(12);
        item->setData(font, Qt::FontRole);
        item->setEditable(false);
        rows.append(item);
    }
    // Rows are built before clear, so the model is empty only between the two calls.
    clear();
    // One column of rows, added at once: the pop-ups over the model see a single insertion.
    invisibleRootItem()->appendRows(rows);
    m_isBuilt = true;
}

bool KVFontListModel::selectFont(QComboBox &popUp, const QString &postScriptName)
{
    const auto select = [&popUp](int index) {
        if (index < 0)
            return false;
        // The blocker keeps the index change from reaching the pop-up's listeners.
        const QSignalBlocker blocker(&popUp);
        popUp.setCurrentIndex(index);
        return true;
    };
    if (select(popUp.findData(postScriptName, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)))
        return true;
    const std::optional<platform::FontFace> face = platform::FontRegistry::shared().resolve(postScriptName);
    if (!face)
        return false;
    if (select(popUp.findData(face->postScriptName, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)))
        return true;
    const QString title = KVFontList::title(*face);
    if (select(popUp.findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive)))
        return true;
    // Example: a title "Avenir Regular" also matches an item titled "Avenir".
    const qsizetype regular = title.indexOf(QLatin1String(" Regular"));
    return regular >= 0
        && select(popUp.findText(title.left(regular), Qt::MatchExactly | Qt::MatchCaseSensitive));
}
