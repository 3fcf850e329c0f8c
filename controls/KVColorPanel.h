#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class KVBorderedColorWell;
class QColorDialog;

/// The one colour panel of the application: a non-modal colour chooser that serves at most one
/// active colour well at a time. Activating a well deactivates the previous one; closing the panel
/// deactivates the active well. Each colour the user picks goes to the active well (as the user's
/// own change) and is announced by `colorChanged`, which the application answers for the selected
/// watermark. Main thread.
class KVColorPanel : public QObject
{
    Q_OBJECT
public:
    static KVColorPanel &shared();

    KVBorderedColorWell *activeWell() const;
    /// Makes `well` the active one and shows the panel with its colour.
    void activate(KVBorderedColorWell *well);
    /// Ends `well`'s activity when it is the active one (the panel stays open).
    void deactivate(KVBorderedColorWell *well);
    /// Shows the panel on `color` without that counting as the user's pick (no well or
    /// watermark is changed by it).
    void showColor(const QColor &color);
    /// The chooser itself, created on first use.
    QColorDialog *dialog();

Q_SIGNALS:
    void colorChanged(const QColor &color);

private:
    KVColorPanel() = default;
    void userPicked(const QColor &color);

    QPointer<QColorDialog> m_dialog;
    QPointer<KVBorderedColorWell> m_activeWell;
    bool m_settingColor = false;
};
