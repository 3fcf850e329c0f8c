#pragma once

#include "panels/KVSettingsCellView.h"

#include <QList>

class KVPopUpButton;
class QAction;
class QLabel;
class QMenu;

/// The metadata panel: a pull-down of check items (GPS data, camera data, copyright) with two
/// shortcuts that tick all of them or none. The button's title names what is kept: "all", "none",
/// or the ticked kinds joined by ", ". A pick is stored and announced only when the kinds change;
/// opening the menu selects the cell's row first.
///
/// Kinds beyond the three known bits, as an old preset may hold, are shown as the three known
/// bits and stay stored until the user picks something.
class KVExifOptionsTableCellView : public KVSettingsCellView
{
    Q_OBJECT
public:
    explicit KVExifOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    QLabel *lblMetadata() const { return m_lblMetadata; }
    KVPopUpButton *popUpBtnMetadata() const { return m_popUpBtnMetadata; }
    QMenu *metadataMenu() const { return m_menu; }
    /// The menu's choice items in order: GPS, camera data, copyright, all, none.
    QList<QAction *> metadataItems() const { return m_items; }
    /// The kinds the menu shows (the stored ones until the user picks).
    qint64 workingOptions() const { return m_workingOptions; }

    /// The user picked the item (already toggled by the menu).
    void metadataDidChange(QAction *item);
    void updateSettings() override;
    void updateMetadataPopUpBtnTitle();

private:
    void selectAllMetadataItems();
    void deselectAllMetadataItems();
    void changeAllMetadataItemsStateTo(bool on);
    QAction *addItem(const QString &title, qint64 tag);

    QLabel *m_lblMetadata;
    KVPopUpButton *m_popUpBtnMetadata;
    QMenu *m_menu;
    QList<QAction *> m_items;
    qint64 m_workingOptions = 7;
};
