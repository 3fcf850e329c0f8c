/*
 * Puts the type list in a popover that owns a list controller of its own, sets the popover's looks
 * and behaviour, and closes it on two notifications. The free function finds or makes one popover
 * per button and shows it below that button.
 */
#include "panels/KVWatermarkTypePopover.h"

#include "model/KVNotification.h"
#include "platform/NotificationCenter.h"

KVWatermarkTypePopover::KVWatermarkTypePopover(
    KVWatermarksTableViewController::AppendWatermark appendWatermark, QObject *parent)
    : RBLPopover(new KVWatermarksTableViewController(std::move(appendWatermark)), parent)
{
    animates = false;
    behavior = transient;
    canBecomeKey = true;
    setFillColor(QColor::fromRgbF(1, 1, 1, 0.9));
    setArrowSize(QSizeF(26, 12));
    auto &center = platform::NotificationCenter::defaultCenter();
    // Both observers are registered with this popover as observer, and the destructor removes them
    // all.
    for (KVNotification name :
        {KVNotification::userDidAddWatermark, KVNotification::settingsScrollViewDidScroll})
        center.addObserver(
            this, rawValue(name), nullptr, [this](const platform::Notification &) { closePopover(); });
}

KVWatermarkTypePopover::~KVWatermarkTypePopover()
{
    // Removing the observers here keeps the notification callbacks from reaching a destroyed
    // popover.
    platform::NotificationCenter::defaultCenter().removeObservers(this);
}

KVWatermarksTableViewController *KVWatermarkTypePopover::list() const
{
    return qobject_cast<KVWatermarksTableViewController *>(contentViewController());
}

void KVWatermarkTypePopover::showBelow(QWidget *button)
{
    // A null button shows nothing.
    if (button)
        showRelativeToRect(QRectF(button->rect()), button, RBLPopoverGeometry::minY);
}

void KVWatermarkTypePopover::closePopover()
{
    // Closing an already closed popover does nothing.
    if (isShown())
        close();
}

KVWatermarkTypePopover *showWatermarkTypePopover(
    QWidget *button, KVWatermarksTableViewController::AppendWatermark appendWatermark)
{
    if (!button)
        return nullptr;
    // Only a direct child of the button is reused. When one exists, the appendWatermark passed now
    // is not used and the first one stays.
    auto *popover = button->findChild<KVWatermarkTypePopover *>(QString(), Qt::FindDirectChildrenOnly);
    if (!popover)
        popover = new KVWatermarkTypePopover(std::move(appendWatermark), button);
    popover->showBelow(button);
    return popover;
}
