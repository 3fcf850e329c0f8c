/*
 * Builds the shared watermark cell. The constructor creates every control as a child of the cell,
 * connects its signals to the action methods and gives each watched control this cell's event
 * filter. setAssociatedWatermark swaps the observed watermark and refills the controls through
 * updateView, which sets the pop-up and slider under signal blockers so showing a watermark does
 * not write it back. Each user action writes into the watermark and posts notifications from the
 * row. Subclasses supply measureProportion and may override layoutControls, settingsChanged,
 * updateView and typeChangeResetsProportion.
 */
#include "panels/KVWatermarkCellView.h"

#include "controls/KVButtonCell.h"
#include "controls/KVImages.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTeardown.h"
#include "controls/KVTextField.h"
#include "model/KVNotification.h"
#include "model/Localizer.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVWatermarkTypeMenu.h"
#include "panels/KVWatermarkTypePopover.h"
#include "platform/NotificationCenter.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

// The controls are built in the members' declaration order. The popover's callback appends each
// new watermark to the host's settings list, not to this cell.
KVWatermarkCellView::KVWatermarkCellView(KVOptionsHost &host, KVWatermarkType shownType, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_shownType(shownType)
    , m_lblTitle(makeLabel(QStringLiteral("lblTitle"), 12))
    , m_btnAddWatermark(makeImageButton(QStringLiteral("btnAddWatermark"), QStringLiteral("btnWmAdd")))
    , m_popUpBtnWatermarkType(new KVPopUpButtonWithAlternateImages(this))
    , m_sliderOpacity(new KVSlider(this))
    , m_textFieldOpacity(makeTextField(QStringLiteral("textFieldOpacity")))
    , m_lblOpacity(makeLabel(QStringLiteral("lblOpacity")))
    , m_btnSaveWatermarkProportions(makeImageButton(
          QStringLiteral("btnSaveWatermarkProportions"), QStringLiteral("btnWmProportionsOff")))
    , m_btnDeleteWatermark(
          makeImageButton(QStringLiteral("btnDeleteWatermark"), QStringLiteral("btnWmDelete")))
    , m_opacityFormatter(new KVNumberFormatter(1, 100, this))
    , m_popover(new KVWatermarkTypePopover(
          [&host](std::shared_ptr<KVWatermark> watermark) { host.settings().watermarks.append(watermark); },
          this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    QFont titleFont = m_lblTitle->font();
    titleFont.setBold(true);
    m_lblTitle->setFont(titleFont);

    m_popUpBtnWatermarkType->setObjectName(QStringLiteral("popUpBtnWatermarkType"));
    fillWatermarkTypeMenu(*m_popUpBtnWatermarkType);
    m_popUpBtnWatermarkType->setDelegate(this);
    watchClicks(m_popUpBtnWatermarkType);
    // The type is selected before any signal is connected, and selectShownType blocks signals as
    // well, so construction never triggers watermarkTypeDidChange.
    selectShownType(m_shownType);

    m_sliderOpacity->setObjectName(QStringLiteral("sliderOpacity"));
    m_sliderOpacity->setOrientation(Qt::Horizontal);
    // The slider counts whole percent; opacity is stored as a fraction, slider value divided by
    // 100.
    m_sliderOpacity->setRange(0, 100);
    m_sliderOpacity->setDelegate(this);
    watchClicks(m_sliderOpacity);
    m_textFieldOpacity->setEndingString(QStringLiteral("%"));
    m_textFieldOpacity->setFormatter(m_opacityFormatter);
    m_btnSaveWatermarkProportions->setCheckable(true);

    m_lblTitle->setText(text("watermark"));
    m_lblOpacity->setText(text("lblOpacity"));
    m_popUpBtnWatermarkType->setToolTip(text("popUpBtnWatermarkType.toolTip"));
    m_btnSaveWatermarkProportions->setToolTip(text("btnSaveWmProportions.toolTip"));
    m_btnAddWatermark->setToolTip(text("btnAddWatermark.toolTip"));
    m_btnDeleteWatermark->setToolTip(text("btnDeleteWatermark.toolTip"));

    connect(m_btnAddWatermark, &QPushButton::clicked, this, [this] { togglePopover(); });
    connect(m_btnDeleteWatermark, &QPushButton::clicked, this, [this] { deleteWatermark(); });
    connect(m_btnSaveWatermarkProportions, &QPushButton::clicked, this,
        [this] { toggleSaveWatermarkProportions(); });
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so only user
    // picks reach watermarkTypeDidChange.
    connect(m_popUpBtnWatermarkType, &QComboBox::activated, this, [this] { watermarkTypeDidChange(); });
    // The row is asked to be selected as the menu opens, before the user picks an item.
    connect(
        m_popUpBtnWatermarkType, &DSImagePopUpButton::willPopUp, this, [this] { notifySelectionChanged(); });
    connect(m_sliderOpacity, &KVSlider::userValueChanged, this, [this] { opacityDidChange(); });
    connect(m_textFieldOpacity, &QLineEdit::editingFinished, this, [this] { opacityEditingDidEnd(); });
}

KVWatermarkCellView::~KVWatermarkCellView()
{
    // Observers registered for this cell are removed here, so the watermark callback that captures
    // this cannot run after the cell is gone.
    KVTeardown::disconnectDescendants(this);
    platform::NotificationCenter::defaultCenter().removeObservers(this);
}

int KVWatermarkCellView::contentTop() const
{
    // 24 is the title bar's height, the same height layoutControls gives the title label.
    return m_showsAddButton ? 24 : 0;
}

void KVWatermarkCellView::layoutControls()
{
    // The first control row sits 9 pixels below the content top: y 33 with the title bar, 9
    // without.
    const int top = contentTop() + 9;
    m_lblTitle->setGeometry(left, 0, 200, 24);
    // The add button's right edge meets the panel's right edge: x 285 to 305.
    m_btnAddWatermark->setGeometry(right - 20, 2, 20, 20);
    m_popUpBtnWatermarkType->setGeometry(left, top, 118, 22);
    // The toggle spans x 257 to 279 and the delete button x 283 to 305, leaving a 4 pixel gap
    // between them.
    m_btnSaveWatermarkProportions->setGeometry(right - 48, top, 22, 22);
    m_btnDeleteWatermark->setGeometry(right - 22, top, 22, 22);
}

void KVWatermarkCellView::layoutOpacityRow(int top)
{
    m_lblOpacity->setGeometry(left, top, 52, 22);
    // With left 27 and right 305, the slider starts at 83 and is 305 − 27 − 56 − 62 = 160 wide,
    // ending at 243, 6 pixels before the field at 249.
    m_sliderOpacity->setGeometry(left + 56, top, right - left - 56 - 62, 22);
    m_textFieldOpacity->setGeometry(right - 56, top, 56, 22);
}

void KVWatermarkCellView::setShowsAddButton(bool shows)
{
    m_showsAddButton = shows;
    // The flag must be stored first: layoutControls reads it through contentTop to shift the
    // control rows.
    setTitlebarHidden(!shows);
}

void KVWatermarkCellView::setTitlebarHidden(bool hidden)
{
    m_lblTitle->setVisible(!hidden);
    m_btnAddWatermark->setVisible(!hidden);
    layoutControls();
}

void KVWatermarkCellView::setAssociatedWatermark(std::shared_ptr<KVWatermark> watermark)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // The old observation is dropped before the watermark is replaced, so the previous watermark's
    // changes no longer reach this cell.
    if (m_watermarkObservation)
        center.removeObserver(*m_watermarkObservation);
    m_watermarkObservation.reset();
    m_watermark = std::move(watermark);
    if (m_watermark) {
        // The observation is limited to this watermark as sender. The callback checks m_watermark
        // again and ignores notifications whose userInfo gives no change type.
        m_watermarkObservation =
            center.addObserver(this, rawValue(KVNotification::watermarkSettingsDidChange), m_watermark.get(),
                [this](const platform::Notification &notification) {
                    const auto change = watermarkChangeType(notification.userInfo);
                    if (change && m_watermark)
                        settingsChanged(*change);
                });
    }
    // Runs for a null watermark too, so the pop-up falls back to the cell's own shown type.
    updateView();
}

void KVWatermarkCellView::selectShownType(KVWatermarkType type)
{
    const QSignalBlocker blocker(m_popUpBtnWatermarkType);
    // An item is chosen by the type's raw value, so the menu's item order has to follow the enum's
    // raw values.
    m_popUpBtnWatermarkType->setCurrentIndex(int(rawValue(type)));
}

void KVWatermarkCellView::updateView()
{
    selectShownType(m_watermark ? m_watermark->type() : m_shownType);
    // With no watermark, the opacity controls and the toggle keep whatever they showed before.
    if (!m_watermark)
        return;
    showOpacity(m_watermark->opacity());
    setProportionalToggle(m_watermark->adjustsSizeProportionallyToImage());
}

void KVWatermarkCellView::showOpacity(double opacity)
{
    // Presets may hold any number: the controls show it within their range.
    const double percent = std::isfinite(opacity) ? std::clamp(opacity * 100, 0.0, 100.0) : 100.0;
    // int truncates: 0.456 gives 45.6, shown as 45. Opacity 1.7 shows 100, and NaN or infinity
    // shows 100.
    const int value = int(percent);
    // Only the slider needs blocking; setText on the field does not emit editingFinished.
    const QSignalBlocker blocker(m_sliderOpacity);
    m_sliderOpacity->setValue(value);
    m_textFieldOpacity->setText(QString::number(value));
}

void KVWatermarkCellView::setProportionalToggle(bool on)
{
    m_btnSaveWatermarkProportions->setChecked(on);
    // The image name changes with the state, so the pressed twin matches it as well.
    setButtonImage(m_btnSaveWatermarkProportions,
        on ? QStringLiteral("btnWmProportionsOn") : QStringLiteral("btnWmProportionsOff"));
}

void KVWatermarkCellView::settingsChanged(KVWatermarkChangeType change)
{
    // Only a switch to off made elsewhere is mirrored; any other change type leaves the controls
    // as they are.
    if (change == KVWatermarkChangeType::proportionalToImageStateChanged
        && !m_watermark->adjustsSizeProportionallyToImage())
        setProportionalToggle(false);
}

void KVWatermarkCellView::handleClickOn(QWidget *)
{
    notifySelectionChanged();
}

void KVWatermarkCellView::notifySelectionChanged()
{
    postFromRow(KVNotification::selectedSettingsDidChange, notificationObject());
}

void KVWatermarkCellView::togglePopover()
{
    m_popover->showBelow(m_btnAddWatermark);
}

void KVWatermarkCellView::closePopover()
{
    m_popover->closePopover();
}

void KVWatermarkCellView::deleteWatermark()
{
    // The cell does not remove the watermark itself; whoever handles userDidDeleteWatermark does,
    // and the bulk notification follows it.
    postFromRow(KVNotification::userDidDeleteWatermark, notificationObject());
    postFromRow(KVNotification::bulkSettingsDidChange, notificationObject());
}

void KVWatermarkCellView::watermarkTypeDidChange()
{
    if (!m_watermark)
        return;
    const auto type = fromRawValue<KVWatermarkType>(m_popUpBtnWatermarkType->currentIndex());
    // A pop-up index that maps to no type, or to the type already set, changes nothing.
    if (!type || *type == m_watermark->type())
        return;
    // Proportional sizing is switched off before setType, so it is already off when the type
    // change is announced.
    if (typeChangeResetsProportion())
        turnOffProportionalWatermarking();
    m_watermark->setType(*type);
    // These posts come last because the table may be rebuilt and this cell handed another
    // watermark while they run.
    postFromRow(KVNotification::userDidChangeWatermarkType, notificationObject());
    postFromRow(KVNotification::bulkSettingsDidChange, notificationObject());
}

void KVWatermarkCellView::opacityDidChange()
{
    if (!m_watermark)
        return;
    const int value = m_sliderOpacity->value();
    // Example: slider 45 gives opacity 0.45.
    m_watermark->setOpacity(value / 100.0);
    m_textFieldOpacity->setText(QString::number(value));
}

void KVWatermarkCellView::opacityEditingDidEnd()
{
    if (!m_watermark)
        return;
    const std::optional<qint64> typed = KVNumberFormatter::numberFromString(m_textFieldOpacity->text());
    // Text that is no number, an empty field included, writes the slider's value back into the
    // watermark and the field.
    if (!typed) {
        const int value = m_sliderOpacity->value();
        m_watermark->setOpacity(value / 100.0);
        m_textFieldOpacity->setText(QString::number(value));
        return;
    }
    // 150 becomes 100 and −5 becomes 0; the slider and the watermark take the clamped value.
    const int value = int(std::clamp<qint64>(*typed, 0, 100));
    // The blocker keeps setValue from looping back into opacityDidChange.
    const QSignalBlocker blocker(m_sliderOpacity);
    m_sliderOpacity->setValue(value);
    m_watermark->setOpacity(value / 100.0);
}

void KVWatermarkCellView::turnOffProportionalWatermarking()
{
    // The toggle is shown off even when there is no watermark to change.
    setProportionalToggle(false);
    if (m_watermark)
        m_watermark->setAdjustsSizeProportionallyToImage(false);
}

void KVWatermarkCellView::toggleSaveWatermarkProportions()
{
    // Selection is asked for first, even when no watermark is shown.
    notifySelectionChanged();
    if (!m_watermark)
        return;
    // For a checkable button, clicked is emitted after the check state flips, so this already
    // reads the new state.
    const bool on = m_btnSaveWatermarkProportions->isChecked();
    if (on) {
        // A mark that cannot be measured against a photo is not made proportional, and the toggle
        // says so instead of showing a state the watermark does not have.
        const std::optional<QSizeF> photo = m_host.previewPhotoSize();
        // With no preview photo, or a photo with a zero side, nothing is measured and the
        // proportion stays none.
        const std::optional<Proportion> proportion = photo && photo->width() > 0 && photo->height() > 0
            ? measureProportion(*m_watermark, *photo)
            : std::nullopt;
        // NaN, infinity, zero or a negative share is refused: the toggle springs back off and the
        // watermark is left untouched.
        if (!proportion || !std::isfinite(proportion->value) || proportion->value <= 0) {
            setProportionalToggle(false);
            return;
        }
        // The proportion first: the watermark announces the switch, and whoever follows it
        // sizes the mark by the new share at once.
        m_watermark->setIsProportionalToWidth(proportion->toWidth);
        m_watermark->setSizeProportion(proportion->value);
    }
    // Switching off only clears the flag; the stored side and share are kept.
    setProportionalToggle(on);
    m_watermark->setAdjustsSizeProportionallyToImage(on);
}

QLabel *KVWatermarkCellView::makeLabel(const QString &objectName, int pixelSize)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    QFont font = label->font();
    // The title label uses 12 pixels; every other label uses the default of 11.
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

KVButtonCellWithImage *KVWatermarkCellView::makeImageButton(
    const QString &objectName, const QString &imageName)
{
    auto *button = new KVButtonCellWithImage(this);
    button->setObjectName(objectName);
    setButtonImage(button, imageName);
    watchClicks(button);
    return button;
}

void KVWatermarkCellView::setButtonImage(KVButtonCellWithImage *button, const QString &imageName)
{
    button->setImage(KVImages::named(imageName));
    // The pressed image adds the suffix to the name: "btnWmDelete" becomes "btnWmDeletePressed".
    button->setAlternateImage(KVImages::named(imageName + QStringLiteral("Pressed")));
}

KVTextField *KVWatermarkCellView::makeTextField(const QString &objectName)
{
    auto *field = new KVTextField(this);
    field->setObjectName(objectName);
    field->setDelegate(this);
    watchClicks(field);
    return field;
}

void KVWatermarkCellView::watchClicks(QWidget *control)
{
    // StrongFocus lets a click give the control focus, and only a focused control takes wheel
    // events itself.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

bool KVWatermarkCellView::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel event on an unfocused control is forwarded to the nearest enclosing scroll area's
    // viewport. It is consumed even when no scroll area is found, so the control never changes
    // value by the wheel.
    if (event->type() == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->hasFocus()) {
            // The search starts at the cell's parent, not at the control's.
            for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                    QCoreApplication::sendEvent(area->viewport(), event);
                    break;
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
