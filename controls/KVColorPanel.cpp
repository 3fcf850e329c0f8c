/*
 * Holds one lazily created, non-modal QColorDialog and the active well. activate and showColor set
 * the dialog's colour with m_settingColor raised, so the resulting currentColorChanged does not
 * count as a pick. Other changes go through userPicked to the active well and colorChanged, and
 * the dialog's finished signal clears the active well.
 */
#include "controls/KVColorPanel.h"

#include "controls/KVBorderedColorWell.h"

#include <QColorDialog>

KVColorPanel &KVColorPanel::shared()
{
    // Created once and never deleted, so it is still there when a well's destructor calls
    // deactivate.
    static KVColorPanel *panel = new KVColorPanel;
    return *panel;
}

KVBorderedColorWell *KVColorPanel::activeWell() const
{
    return m_activeWell;
}

QColorDialog *KVColorPanel::dialog()
{
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        // With delete-on-close off, a closed dialog is kept and shown again on the next
        // activation.
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dialog->setOptions(
            QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
        m_dialog->setModal(false);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            if (!m_settingColor)
                userPicked(color);
        });
        connect(m_dialog, &QDialog::finished, this, [this] {
            if (m_activeWell)
                m_activeWell->setActiveState(false);
            m_activeWell = nullptr;
        });
    }
    return m_dialog;
}

void KVColorPanel::activate(KVBorderedColorWell *well)
{
    // Only a different previous well is switched off; activating the same well again just shows
    // and raises the panel.
    if (m_activeWell && m_activeWell != well)
        m_activeWell->setActiveState(false);
    m_activeWell = well;
    well->setActiveState(true);
    QColorDialog *chooser = dialog();
    m_settingColor = true;
    chooser->setCurrentColor(well->color());
    m_settingColor = false;
    chooser->show();
    chooser->raise();
}

void KVColorPanel::showColor(const QColor &color)
{
    QColorDialog *chooser = dialog();
    m_settingColor = true;
    chooser->setCurrentColor(color);
    m_settingColor = false;
}

void KVColorPanel::deactivate(KVBorderedColorWell *well)
{
    if (m_activeWell != well)
        return;
    well->setActiveState(false);
    m_activeWell = nullptr;
}

void KVColorPanel::userPicked(const QColor &color)
{
    if (m_activeWell)
        m_activeWell->takeUserColor(color);
    // Emitted even when no well is active.
    Q_EMIT colorChanged(color);
}
