/*
 * Shows and edits which metadata kinds are kept, as a bit set with one bit per kind held in
 * m_workingOptions. The constructor builds the checkable menu items, each tagged by rawValue, then
 * fills them from the stored settings through updateSettings. metadataDidChange turns a menu pick
 * into new bits, re-ticks the items to match and refreshes the button title before writing back to
 * the host's settings.
 */
#include "panels/KVExifOptionsTableCellView.h"

#include "controls/KVPopUpButton.h"
#include "model/Localizer.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVOptionsViewEnums.h"

#include <QLabel>
#include <QMenu>

namespace {
// The three kind bits together, 1, 2 and 4 as the title code reads them; this value means every
// kind is kept.
constexpr qint64 allKinds = 7;

} // namespace

KVExifOptionsTableCellView::KVExifOptionsTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVSettingsCellView(host, parent)
    , m_lblMetadata(makeLabel(QStringLiteral("lblMetadata"), QRect(panelLeft + margin, 0, 96, 39)))
    , m_popUpBtnMetadata(makePopUp(QStringLiteral("popUpBtnMetadata"),
          QRect(panelLeft + margin + 100, 8, panelWidth - 2 * margin - 100, 22)))
    , m_menu(new QMenu(this))
{

    m_lblMetadata->setText(text("metadata.lblMetadata"));
    m_items = {
        addItem(text("metadata.gps"), rawValue(KVMetadataMenuItemTag::gpsData)),
        addItem(text("metadata.cameraData"), rawValue(KVMetadataMenuItemTag::cameraData)),
        addItem(text("metadata.copyright"), rawValue(KVMetadataMenuItemTag::copyright)),
    };
    m_menu->addSeparator();
    m_items.append(addItem(text("metadata.all"), rawValue(KVMetadataMenuItemTag::all)));
    m_items.append(addItem(text("metadata.none"), rawValue(KVMetadataMenuItemTag::none)));
    m_popUpBtnMetadata->setPullDownMenu(m_menu);
    m_popUpBtnMetadata->setToolTip(text("popUpBtnMetadata.toolTip"));
    updateSettings();
    connect(m_menu, &QMenu::triggered, this, &KVExifOptionsTableCellView::metadataDidChange);
}

QAction *KVExifOptionsTableCellView::addItem(const QString &title, qint64 tag)
{
    QAction *item = m_menu->addAction(title);
    item->setCheckable(true);
    item->setData(tag);
    return item;
}

void KVExifOptionsTableCellView::metadataDidChange(QAction *item)
{
    // Separators and actions not built by this cell are ignored.
    if (!item || !m_items.contains(item))
        return;
    // The menu has already flipped the item's check mark.
    const bool wasOn = !item->isChecked();
    const qint64 tag = item->data().toLongLong();
    qint64 bits = m_workingOptions;
    // Example: bits 3 and a newly ticked item with tag 2 give 3 | 4 = 7, which then shows as
    // "all"; unticking "all" clears everything and unticking "none" restores all kinds.
    if (tag == rawValue(KVMetadataMenuItemTag::all))
        bits = wasOn ? 0 : allKinds;
    else if (tag == rawValue(KVMetadataMenuItemTag::none))
        bits = wasOn ? allKinds : 0;
    else if (wasOn)
        bits &= ~(qint64(1) << tag);
    else
        bits |= qint64(1) << tag;
    m_workingOptions = bits;

    if (bits == 0) {
        deselectAllMetadataItems();
    } else if (bits == allKinds) {
        selectAllMetadataItems();
    } else {
        // A partial choice leaves neither shortcut ticked; items 3 and 4 are "all" and "none" in
        // construction order.
        m_items.at(3)->setChecked(false);
        m_items.at(4)->setChecked(false);
    }
    updateMetadataPopUpBtnTitle();
    KVMetadataSettings &settings = host().settings().metadataSettings;
    // Settings are written, and the bulk change announced, only when the stored bits differ.
    if (settings.metadataOptions.rawValue != bits) {
        settings.metadataOptions = KVMetadataSettings::KVMetadataOptions(bits);
        notifyBulkSettingsChanged();
    }
}

void KVExifOptionsTableCellView::changeAllMetadataItemsStateTo(bool on)
{
    for (QAction *item : std::as_const(m_items))
        item->setChecked(on);
}

void KVExifOptionsTableCellView::selectAllMetadataItems()
{
    changeAllMetadataItemsStateTo(true);
    // "all" stays ticked with the kinds, and "none", the last item, is cleared.
    m_items.last()->setChecked(false);
}

void KVExifOptionsTableCellView::deselectAllMetadataItems()
{
    changeAllMetadataItemsStateTo(false);
    // Everything is cleared, then only "none" is ticked.
    m_items.last()->setChecked(true);
}

void KVExifOptionsTableCellView::updateMetadataPopUpBtnTitle()
{
    const qint64 bits = m_workingOptions;
    if (bits == 0) {
        m_popUpBtnMetadata->setTitle(text("metadata.none"));
        return;
    }
    if (bits == allKinds) {
        m_popUpBtnMetadata->setTitle(text("metadata.all"));
        return;
    }
    QStringList names;
    if (bits & 1)
        names.append(text("metadata.gps"));
    if (bits & 2)
        names.append(text("metadata.cameraData"));
    if (bits & 4)
        names.append(text("metadata.copyright"));
    m_popUpBtnMetadata->setTitle(names.join(QStringLiteral(", ")));
}

void KVExifOptionsTableCellView::updateSettings()
{
    // Bits beyond the three kinds are masked out for display only; the stored value keeps them
    // until a pick writes new bits.
    m_workingOptions = host().settings().metadataSettings.metadataOptions.rawValue & allKinds;
    // Clearing first leaves both shortcuts unticked in the partial case.
    changeAllMetadataItemsStateTo(false);
    if (m_workingOptions == allKinds) {
        selectAllMetadataItems();
    } else if (m_workingOptions == 0) {
        deselectAllMetadataItems();
    } else {
        for (int k = 0; k < 3; ++k)
            m_items.at(k)->setChecked(m_workingOptions & (qint64(1) << k));
    }
    updateMetadataPopUpBtnTitle();
}
