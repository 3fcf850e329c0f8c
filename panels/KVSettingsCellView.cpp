/*
 * Supplies the shared base of the settings cells. It builds their labels, pop-ups and text fields
 * with the panel's fonts, colours and hooks. It also posts the selection and bulk-settings
 * notifications from the cell's row, with the cell as object. Opening a pop-up and clicking a
 * control both go through notifySelectionChanged.
 */
#include "panels/KVSettingsCellView.h"

#include "model/KVNotification.h"
#include "platform/NotificationCenter.h"

#include "controls/KVPopUpButton.h"
#include "controls/KVTeardown.h"
#include "controls/KVTextField.h"

#include <QLabel>

KVSettingsCellView::KVSettingsCellView(KVOptionsHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    // With this attribute Qt does not clear the cell's background before painting it, so whatever
    // lies beneath the cell stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
}

KVSettingsCellView::~KVSettingsCellView()
{
    // Runs before the QWidget base destructor deletes the children.
    KVTeardown::disconnectDescendants(this);
    platform::NotificationCenter::defaultCenter().removeObservers(this);
}

void KVSettingsCellView::handleClickOn(QWidget *)
{
    notifySelectionChanged();
}

void KVSettingsCellView::notifySelectionChanged()
{
    postFromRow(KVNotification::selectedSettingsDidChange, notificationObject());
}

void KVSettingsCellView::notifyBulkSettingsChanged()
{
    postFromRow(KVNotification::bulkSettingsDidChange, notificationObject());
}

QLabel *KVSettingsCellView::makeTitleLabel(const QString &objectName)
{
    // The title spans the header strip inside the margins: x = 15 + 12 = 27, width 302 - 24 = 278,
    // height 24, in 12 px bold type.
    QLabel *label =
        makeLabel(objectName, QRect(panelLeft + margin, 0, panelWidth - 2 * margin, headerHeight), 12);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *KVSettingsCellView::makeLabel(const QString &objectName, const QRect &geometry, int pixelSize)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

KVPopUpButton *KVSettingsCellView::makePopUp(const QString &objectName, const QRect &geometry)
{
    auto *popUp = new KVPopUpButton(this);
    popUp->setObjectName(objectName);
    popUp->setGeometry(geometry);
    // The selection is announced when the menu is about to open, so the cell's row is selected
    // before a choice is made.
    connect(popUp, &KVPopUpButton::willPopUp, this, &KVSettingsCellView::notifySelectionChanged);
    return popUp;
}

KVTextField *KVSettingsCellView::makeTextField(const QString &objectName, const QRect &geometry)
{
    auto *field = new KVTextField(this);
    field->setObjectName(objectName);
    field->setGeometry(geometry);
    field->setDelegate(this);
    return field;
}
