/*
 * Builds the popover's list of kind rows and turns clicks into new watermarks. Each row's click
 * carries its own index into addSelectedWatermark. Presses that no row takes reach this widget's
 * mouse handlers, which treat a press and release in the margins as a click on row -1.
 */
#include "panels/KVWatermarksTableViewController.h"

#include "model/KVNotification.h"
#include "model/Localizer.h"
#include "panels/KVWatermarkTableRowView.h"
#include "panels/KVWatermarkTypeMenu.h"
#include "platform/NotificationCenter.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <utility>

KVWatermarksTableViewController::KVWatermarksTableViewController(
    AppendWatermark appendWatermark, QWidget *parent)
    : QWidget(parent)
    , m_appendWatermark(std::move(appendWatermark))
{
    setObjectName(QStringLiteral("KVWatermarksTableViewController"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    // Each lambda captures its own row index, so row n always adds kind n.
    for (qint64 row = 0; row < numberOfRows(); ++row) {
        const KVWatermarkTypeEntry &entry = watermarkTypeEntryForRow(row);
        auto *rowView = new KVWatermarkTableRowView(
            Localizer::localizedStringForKey(entry.titleKey), entry.iconName, this);
        connect(rowView, &KVWatermarkTableRowView::clicked, this, [this, row] { addSelectedWatermark(row); });
        layout->addWidget(rowView);
        m_rows.append(rowView);
    }
    // The popover takes the list's size as it stands: exactly its rows.
    resize(sizeHint());
}

KVWatermarkTableRowView *KVWatermarksTableViewController::rowView(qint64 row) const
{
    // Out-of-range rows return null instead of failing.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

void KVWatermarksTableViewController::addSelectedWatermark(qint64 clickedRow)
{
    // The watermark is handed over before its type is set, so the owner receives it with the
    // default kind.
    auto watermark = std::make_shared<KVWatermark>();
    if (m_appendWatermark)
        m_appendWatermark(watermark);
    // Row -1, from a margin click, skips setType and keeps the default kind.
    if (clickedRow >= 0 && clickedRow < numberOfRows())
        watermark->setType(watermarkTypeEntryForRow(clickedRow).type);
    auto &center = platform::NotificationCenter::defaultCenter();
    // Both notifications are posted after the append, whether or not an append callback was given.
    center.post(rawValue(KVNotification::userDidAddWatermark), notificationObject());
    center.post(rawValue(KVNotification::bulkSettingsDidChange), notificationObject());
}

void KVWatermarksTableViewController::mousePressEvent(QMouseEvent *event)
{
    // Rows accept their own presses, so only presses in the margins arrive here.
    m_pressedOutsideRows = event->button() == Qt::LeftButton;
    event->accept();
}

void KVWatermarksTableViewController::mouseReleaseEvent(QMouseEvent *event)
{
    // std::exchange clears the flag on every release, so a release never counts twice.
    const bool click = std::exchange(m_pressedOutsideRows, false) && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    event->accept();
    if (click)
        addSelectedWatermark(-1);
}
