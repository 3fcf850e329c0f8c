#pragma once

#include "model/KVFontList.h"

#include <QStandardItemModel>

#include <vector>

class QComboBox;

/// The font-family list every font pop-up of the watermark panels shows: one model shared by all
/// of them, never a copy per panel. An item per installed face, titled as the font list titles it,
/// drawn in its own face at 12 pixels, with the face's PostScript name as its data
/// (`Qt::UserRole`).
///
/// Until the application hands over the built list (`setItems`, before it announces
/// "fontListDidFinishBuilding"), the model holds one placeholder item without data, titled by
/// "placeholder.buildingFontList". Main thread only.
class KVFontListModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static KVFontListModel &shared();

    /// Whether the built list has been handed over.
    bool isBuilt() const { return m_isBuilt; }
    /// Replaces the placeholder (or an earlier list) by the faces of `items`.
    void setItems(const std::vector<KVFontListItem> &items);
    /// Back to the placeholder alone.
    void resetToPlaceholder();

    /// Selects in `popUp` (a pop-up over this model) the item that shows the font a watermark
    /// names: the item of that PostScript name; else, for a name that is drawn with another face
    /// (an alias, such as the default font), that face's item, found by PostScript name, then by
    /// its title, then by its title less a trailing " Regular". A name no installed face stands for
    /// leaves the selection as it was. Answers whether an item is selected for the name. Silent:
    /// the pop-up emits no user signal.
    static bool selectFont(QComboBox &popUp, const QString &postScriptName);

private:
    explicit KVFontListModel(QObject *parent = nullptr);

    bool m_isBuilt = false;
};
