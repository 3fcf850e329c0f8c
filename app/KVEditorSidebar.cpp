/*
 * Builds the editor's dark left pane as one vertical column. The bulk-settings heading sits over
 * the preset pop-up, followed by the watermark switch, then the post-processing and export
 * headings, each over its switches. A stretch at the bottom keeps everything packed at the top.
 * The two helpers give each switch and heading its localized text, object name, font and colours,
 * and parent it to the sidebar so it is deleted with it.
 */
#include "app/KVEditorSidebar.h"

#include "controls/KVPresetPopUpButton.h"
#include "model/Localizer.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

KVEditorSidebar::KVEditorSidebar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarView"));
    // Without auto-fill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, backgroundColor());
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 10, 14);
    layout->setSpacing(4);

    m_lblBulkSettings = makeGroupLabel(QStringLiteral("lblBulkSettings"), "lblBulkSettings");
    layout->addWidget(m_lblBulkSettings);
    m_popUpBtnPresets = new KVPresetPopUpButton(this);
    m_popUpBtnPresets->setObjectName(QStringLiteral("popUpBtnPresets"));
    m_popUpBtnPresets->setToolTip(text("presetsPopUpBtn.toolTip"));
    layout->addWidget(m_popUpBtnPresets);
    layout->addSpacing(16);

    m_checkBoxWatermark = makeSwitch(QStringLiteral("checkBoxWatermark"), "watermark");
    // Aligned left so each switch keeps its own width instead of spreading across the column.
    layout->addWidget(m_checkBoxWatermark, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    m_lblPostProcessing = makeGroupLabel(QStringLiteral("lblPostProcessing"), "optionGroup.postprocessing");
    layout->addWidget(m_lblPostProcessing);
    m_checkBoxResize = makeSwitch(QStringLiteral("checkBoxResize"), "resize");
    m_checkBoxOptimize = makeSwitch(QStringLiteral("checkBoxOptimize"), "optimize");
    layout->addWidget(m_checkBoxResize, 0, Qt::AlignLeft);
    layout->addWidget(m_checkBoxOptimize, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    m_lblExport = makeGroupLabel(QStringLiteral("lblExport"), "optionGroup.export");
    layout->addWidget(m_lblExport);
    m_checkBoxFormat = makeSwitch(QStringLiteral("checkBoxFormat"), "format");
    m_checkBoxExif = makeSwitch(QStringLiteral("checkBoxExif"), "metadata");
    m_checkBoxRename = makeSwitch(QStringLiteral("checkBoxRename"), "rename");
    layout->addWidget(m_checkBoxFormat, 0, Qt::AlignLeft);
    layout->addWidget(m_checkBoxExif, 0, Qt::AlignLeft);
    layout->addWidget(m_checkBoxRename, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

QCheckBox *KVEditorSidebar::makeSwitch(const QString &objectName, const char *titleKey)
{
    auto *box = new QCheckBox(text(titleKey), this);
    box->setObjectName(objectName);
    QFont font = box->font();
    font.setPixelSize(13);
    box->setFont(font);
    // A dark box with a white tick, whatever the desktop's palette.
    QPalette colours = box->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::ButtonText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::Base, QColor(58, 58, 58));
    colours.setColor(QPalette::Window, backgroundColor());
    box->setPalette(colours);
    // Keeps each switch row at least 22 pixels tall, whatever height the 13-pixel font gives it.
    box->setMinimumHeight(22);
    return box;
}

QLabel *KVEditorSidebar::makeGroupLabel(const QString &objectName, const char *titleKey)
{
    // The title is upper-cased here, so a localized title "Export" shows as "EXPORT".
    auto *label = new QLabel(text(titleKey).toUpper(), this);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(10);
    font.setBold(true);
    label->setFont(font);
    QPalette colours = label->palette();
    // Mid grey on the dark background sets the headings apart from the white switch titles.
    colours.setColor(QPalette::WindowText, QColor(150, 150, 150));
    label->setPalette(colours);
    return label;
}
