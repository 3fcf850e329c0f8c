#pragma once

#include "controls/KVClickHandler.h"
#include "model/KVWatermark.h"
#include "panels/KVOptionsRowCell.h"
#include "panels/KVWatermarkDataController.h"
#include "platform/NotificationCenter.h"

#include <QWidget>

#include <memory>
#include <optional>

class KVButtonCellWithImage;
class KVNumberFormatter;
class KVOptionsHost;
class KVPopUpButtonWithAlternateImages;
class KVSlider;
class KVTextField;
class KVWatermarkTypePopover;
class QLabel;

/// What the three watermark cells of the options table share: the title bar with the add button
/// (shown on the first watermark row only) and its type-list popover, the type pop-up, the opacity
/// slider and field, the proportional-size toggle and the delete button, and the bond with the
/// watermark the table hands the cell.
///
/// Every user action writes straight into the watermark, which announces the change itself; the
/// cell also follows the watermark's "watermarkSettingsDidChange" while it shows it, so changes made
/// elsewhere (on the canvas, by the menus or the font panel) appear in the controls. Controls are
/// filled without emitting user signals, so showing a watermark never writes it.
///
/// Notifications go to the default centre with the cell as object (`notificationObject`) and its
/// row (`KVOptionsRowCell`):
/// "selectedSettingsDidChange" when the user touches a control (before the control acts),
/// "userDidChangeWatermarkType" then "bulkSettingsDidChange" after a type change, and
/// "userDidDeleteWatermark" then "bulkSettingsDidChange" on delete. The editor answers the last two
/// pairs by rebuilding the table; cells are recycled, never deleted, so that rebuild may run inside
/// the cell's own handler. Main thread only.
class KVWatermarkCellView : public QWidget,
                            public KVWatermarkDataController,
                            public KVClickHandler,
                            public KVOptionsRowCell
{
    Q_OBJECT
public:
    ~KVWatermarkCellView() override;

    const void *notificationObject() const { return static_cast<const QWidget *>(this); }

    // KVWatermarkDataController
    bool showsAddButton() const override { return m_showsAddButton; }
    void setShowsAddButton(bool shows) override;
    std::shared_ptr<KVWatermark> associatedWatermark() const override { return m_watermark; }
    void setAssociatedWatermark(std::shared_ptr<KVWatermark> watermark) override;

    QLabel *lblTitle() const { return m_lblTitle; }
    KVButtonCellWithImage *btnAddWatermark() const { return m_btnAddWatermark; }
    KVPopUpButtonWithAlternateImages *popUpBtnWatermarkType() const { return m_popUpBtnWatermarkType; }
    KVSlider *sliderOpacity() const { return m_sliderOpacity; }
    KVTextField *textFieldOpacity() const { return m_textFieldOpacity; }
    QLabel *lblOpacity() const { return m_lblOpacity; }
    KVButtonCellWithImage *btnSaveWatermarkProportions() const { return m_btnSaveWatermarkProportions; }
    KVButtonCellWithImage *btnDeleteWatermark() const { return m_btnDeleteWatermark; }
    KVWatermarkTypePopover *popover() const { return m_popover; }

    /// A control was pressed: asks for the cell's row to be selected.
    void handleClickOn(QWidget *control) override;
    void notifySelectionChanged();

    /// Refills every control from the watermark.
    virtual void updateView();

    // The user's actions ----------------------------------------------------------------------------
    void togglePopover();
    void closePopover();
    void deleteWatermark();
    /// The type pop-up's choice; the type already shown, or none, changes nothing.
    void watermarkTypeDidChange();
    /// The slider moved.
    void opacityDidChange();
    /// Editing of the opacity field ended: an empty field takes the slider's value back.
    void opacityEditingDidEnd();
    /// The proportional toggle was clicked; with it on, the mark's present size on the preview's
    /// photo becomes its share of the photo, so the mark stays as large as it was.
    void toggleSaveWatermarkProportions();

    /// The toggle off, and the watermark's proportional sizing off (which the watermark announces
    /// when it was on).
    void turnOffProportionalWatermarking();

protected:
    KVWatermarkCellView(KVOptionsHost &host, KVWatermarkType shownType, QWidget *parent);

    KVOptionsHost &host() const { return m_host; }
    /// Where the first row of controls starts: below the title bar when it is shown.
    int contentTop() const;
    /// Places the controls for the current title bar (x from the panel's left edge, y from
    /// `contentTop`).
    virtual void layoutControls();
    /// Places the opacity caption, slider and field at `top`.
    void layoutOpacityRow(int top);
    /// Rows of controls are this far apart.
    static constexpr int rowPitch = 28;
    /// The panel's edges within the cell.
    static constexpr int left = 27;
    static constexpr int right = 305;

    /// The share of the preview's photo the mark covers now, when it can be measured: (is the
    /// proportion taken along the width, proportion). None leaves the watermark unchanged.
    struct Proportion
    {
        bool toWidth = true;
        double value = 0;
    };
    virtual std::optional<Proportion> measureProportion(
        const KVWatermark &watermark, const QSizeF &photo) const = 0;
    /// The watermark changed elsewhere; `change` says what.
    virtual void settingsChanged(KVWatermarkChangeType change);
    /// Whether a type change also resets the proportional sizing (it does for text kinds).
    virtual bool typeChangeResetsProportion() const { return true; }
    /// The type pop-up's item for a watermark of `type`.
    void selectShownType(KVWatermarkType type);
    /// A white label of the panel with `pixelSize` pixel high text.
    QLabel *makeLabel(const QString &objectName, int pixelSize = 11);
    /// A button showing `imageName` (its "Pressed" twin while pressed).
    KVButtonCellWithImage *makeImageButton(const QString &objectName, const QString &imageName);
    void setButtonImage(KVButtonCellWithImage *button, const QString &imageName);
    /// Presses on `control` select the row first; the wheel scrolls the sidebar unless the control
    /// has the focus.
    void watchClicks(QWidget *control);
    KVTextField *makeTextField(const QString &objectName);
    /// Shows the proportional toggle on or off.
    void setProportionalToggle(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTitlebarHidden(bool hidden);
    void showOpacity(double opacity);

    KVOptionsHost &m_host;
    const KVWatermarkType m_shownType;
    std::shared_ptr<KVWatermark> m_watermark;
    std::optional<platform::NotificationCenter::Token> m_watermarkObservation;
    bool m_showsAddButton = true;

    QLabel *m_lblTitle;
    KVButtonCellWithImage *m_btnAddWatermark;
    KVPopUpButtonWithAlternateImages *m_popUpBtnWatermarkType;
    KVSlider *m_sliderOpacity;
    KVTextField *m_textFieldOpacity;
    QLabel *m_lblOpacity;
    KVButtonCellWithImage *m_btnSaveWatermarkProportions;
    KVButtonCellWithImage *m_btnDeleteWatermark;
    KVNumberFormatter *m_opacityFormatter;
    KVWatermarkTypePopover *m_popover;
};
