#pragma once

#include "controls/KVClickHandler.h"
#include "panels/KVOptionsRowCell.h"
#include "panels/KVSettingsController.h"

#include <QWidget>

class KVOptionsHost;
class KVPopUpButton;
class KVTextField;
class QLabel;

/// The shape the five settings cells share. A cell shows one settings object of the host and
/// writes the user's changes back at once; it owns no settings itself. Programmatic updates
/// (`updateSettings`, run whenever the table hands the cell out) never post anything: only user
/// actions change settings and announce them.
///
/// Notifications go to the default centre with the cell as object (`notificationObject`) and its
/// row (`KVOptionsRowCell`):
/// "selectedSettingsDidChange" when the user presses one of its fields or sliders or opens one of
/// its pop-ups, so that the editor selects the cell's row first; "bulkSettingsDidChange" after a
/// setting changed. Observers the cell adds end with it. The cell's pop-ups and sliders leave the
/// mouse wheel to the sidebar unless they have the keyboard focus. Main thread only.
class KVSettingsCellView : public QWidget,
                           public KVSettingsController,
                           public KVClickHandler,
                           public KVOptionsRowCell
{
    Q_OBJECT
public:
    explicit KVSettingsCellView(KVOptionsHost &host, QWidget *parent = nullptr);
    ~KVSettingsCellView() override;

    /// The object the cell's notifications carry: the cell as a widget.
    const void *notificationObject() const { return static_cast<const QWidget *>(this); }

    /// A control of the cell was pressed: asks for the cell's row to be selected.
    void handleClickOn(QWidget *control) override;
    void notifySelectionChanged();
    void notifyBulkSettingsChanged();

    /// Left edge, width and top of the panel area within the cell (the header strip lies above
    /// `headerHeight`).
    static constexpr int panelLeft = 15;
    static constexpr int panelWidth = 302;
    static constexpr int headerHeight = 24;
    /// Inner margin of the controls from the panel's edges.
    static constexpr int margin = 12;

protected:
    KVOptionsHost &host() const { return m_host; }

    /// A label in the header strip.
    QLabel *makeTitleLabel(const QString &objectName);
    /// A white label in the panel, `pixelSize` pixels high text.
    QLabel *makeLabel(const QString &objectName, const QRect &geometry, int pixelSize = 11);
    /// A pop-up of the cell whose opening selects the cell's row first.
    KVPopUpButton *makePopUp(const QString &objectName, const QRect &geometry);
    /// A text field of the cell that tells the cell when it is pressed.
    KVTextField *makeTextField(const QString &objectName, const QRect &geometry);

private:
    KVOptionsHost &m_host;
};
