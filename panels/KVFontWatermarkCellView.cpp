/*
 * Edits the font part of a text watermark: a font pop-up over the shared KVFontListModel, a size
 * box, a colour well and an underline button. Control signals reach the handlers, which write to
 * the watermark from associatedWatermark; the name, size and underline handlers turn off
 * proportional watermarking first. Watermark changes come back through updateView and
 * settingsChanged, which refill the controls. The size box tracks its shown text and a typed flag,
 * so a fractional size is replaced only when the user really chooses one.
 */
#include "panels/KVFontWatermarkCellView.h"

#include "controls/KVBorderedColorWell.h"
#include "controls/KVButtonCell.h"
#include "controls/KVComboBox.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVTextField.h"
#include "model/KVNotification.h"
#include "model/Localizer.h"
#include "panels/KVFontListModel.h"
#include "panels/KVNumberFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/TextLayout.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <utility>

const QList<int> &KVFontWatermarkCellView::fontSizeChoices()
{
    static const QList<int> sizes = {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288};
    return sizes;
}

KVFontWatermarkCellView::KVFontWatermarkCellView(
    KVOptionsHost &host, KVWatermarkType shownType, QWidget *parent)
    : KVWatermarkCellView(host, shownType, parent)
    , m_popUpBtnFontName(new KVPopUpButton(this))
    , m_comboBoxFontSize(new KVComboBox(this))
    , m_colorWell(new KVBorderedColorWell(this))
    , m_btnUnderline(makeImageButton(QStringLiteral("btnUnderline"), QStringLiteral("btnWmUnderlineOff")))
    , m_fontSizeFormatter(new KVNumberFormatter(KVWatermark::fontSizeRange, this))
{
    m_popUpBtnFontName->setObjectName(QStringLiteral("popUpBtnFontName"));
    m_popUpBtnFontName->setModel(&KVFontListModel::shared());
    m_popUpBtnFontName->setDelegate(this);
    watchClicks(m_popUpBtnFontName);

    m_comboBoxFontSize->setObjectName(QStringLiteral("comboBoxFontSize"));
    for (int size : fontSizeChoices())
        m_comboBoxFontSize->addItem(QString::number(size));
    m_comboBoxFontSize->setFormatter(m_fontSizeFormatter);
    m_comboBoxFontSize->setDelegate(this);
    watchClicks(m_comboBoxFontSize);
    // Until a watermark is shown the box reads 48, the same size showFontSize falls back to for a
    // non-finite value.
    showFontSize(48);

    m_colorWell->setObjectName(QStringLiteral("colorWell"));
    m_colorWell->setDelegate(this);
    updateUnderlineBtnForState(0);

    m_popUpBtnFontName->setToolTip(text("popUpBtnFontName.toolTip"));
    m_comboBoxFontSize->setToolTip(text("comboBoxFontSize.toolTip"));
    m_colorWell->setToolTip(text("colorWell.toolTip"));
    m_btnUnderline->setToolTip(text("btnUnderline.toolTip"));

    connect(m_popUpBtnFontName, &QComboBox::activated, this, [this] { fontNameDidChange(); });
    // Opening the font list calls notifySelectionChanged before the menu shows, as toggleUnderline
    // does before it acts.
    connect(m_popUpBtnFontName, &DSImagePopUpButton::willPopUp, this, [this] { notifySelectionChanged(); });
    // A choice from the list puts its text into the box; typing and Return leave the typed text.
    connect(m_comboBoxFontSize, &QComboBox::activated, this, [this] { fontSizeDidChange(); });
    // Any keystroke marks the text as the user's own, even if it ends up equal to the shown size.
    connect(m_comboBoxFontSize->lineEdit(), &QLineEdit::textEdited, this, [this] { m_fontSizeTyped = true; });
    connect(m_comboBoxFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // An emptied box is no size: the watermark's current size is written back instead.
        if (m_comboBoxFontSize->lineEdit()->text().isEmpty())
            fontSizeEditingDidEnd();
        else
            fontSizeDidChange();
    });
    connect(m_colorWell, &KVBorderedColorWell::colorChanged, this, [this] { fontColorDidChange(); });
    connect(m_btnUnderline, &QPushButton::clicked, this, [this] { toggleUnderline(); });
    platform::NotificationCenter::defaultCenter().addObserver(this,
        rawValue(KVNotification::fontListDidFinishBuilding), nullptr,
        [this](const platform::Notification &) { updateFontListMenu(); });
}

void KVFontWatermarkCellView::layoutFontRow(int top)
{
    m_popUpBtnFontName->setGeometry(left, top, 132, 22);
    m_comboBoxFontSize->setGeometry(left + 138, top, 58, 22);
    m_colorWell->setGeometry(right - 70, top, 44, 22);
    m_btnUnderline->setGeometry(right - 22, top, 22, 22);
}

void KVFontWatermarkCellView::updateView()
{
    KVWatermarkCellView::updateView();
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    if (!watermark)
        return;
    selectFont(watermark->fontName());
    showFontSize(watermark->fontSize());
    m_colorWell->setColor(watermark->fontColor().toQColor());
    if (m_colorWell->isActive())
        m_colorWell->deactivate();
    updateUnderlineBtnForState(watermark->isUnderline() ? 1 : 0);
}

void KVFontWatermarkCellView::selectFont(const QString &postScriptName)
{
    KVFontListModel::selectFont(*m_popUpBtnFontName, postScriptName);
}

void KVFontWatermarkCellView::showFontSize(double size)
{
    // A size set on the canvas may be fractional, and a preset may hold any number: the box shows
    // the whole pixels, within its range.
    const double shown = std::isfinite(size) ? KVWatermark::fontSizeRange.clamped(std::trunc(size)) : 48.0;
    // The shown text is remembered so fontSizeDidChange can tell an untouched box from an edited
    // one.
    m_shownFontSize = QString::number(qint64(shown));
    m_fontSizeTyped = false;
    m_comboBoxFontSize->lineEdit()->setText(m_shownFontSize);
}

void KVFontWatermarkCellView::updateUnderlineBtnForState(int state)
{
    // Any state other than 1 counts as off.
    m_underlineTag = state == 1 ? 1 : 0;
    setButtonImage(m_btnUnderline,
        m_underlineTag ? QStringLiteral("btnWmUnderlineOn") : QStringLiteral("btnWmUnderlineOff"));
}

void KVFontWatermarkCellView::fontNameDidChange()
{
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    const QVariant name = m_popUpBtnFontName->currentData(Qt::UserRole);
    // The placeholder item has no string data, and picking the font already in use changes
    // nothing.
    if (!watermark || name.typeId() != QMetaType::QString || name.toString() == watermark->fontName())
        return;
    turnOffProportionalWatermarking();
    watermark->setFontName(name.toString());
}

void KVFontWatermarkCellView::fontSizeDidChange()
{
    const QString text = m_comboBoxFontSize->lineEdit()->text();
    // The box shows a fractional size (set on the canvas) in whole pixels: leaving or confirming
    // the box as the cell filled it is no choice of a size. Typing, even the number shown, and a
    // pick from the list are.
    const bool chosen = std::exchange(m_fontSizeTyped, false) || text != m_shownFontSize;
    m_shownFontSize = text;
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    const std::optional<qint64> size = KVNumberFormatter::numberFromString(text);
    // The box is restored when editing ends; an empty or zero size never reaches the watermark.
    if (!watermark || !chosen || !size || *size <= 0 || double(*size) == watermark->fontSize())
        return;
    turnOffProportionalWatermarking();
    watermark->setFontSize(double(*size));
}

void KVFontWatermarkCellView::fontSizeEditingDidEnd()
{
    if (const std::shared_ptr<KVWatermark> watermark = associatedWatermark())
        showFontSize(watermark->fontSize());
}

void KVFontWatermarkCellView::fontColorDidChange()
{
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    const QColor color = m_colorWell->color();
    if (!watermark || !color.isValid())
        return;
    watermark->setFontColor(platform::SRGBColor::fromQColor(color));
}

void KVFontWatermarkCellView::toggleUnderline()
{
    notifySelectionChanged();
    // The button flips even without a watermark; the watermark follows only when there is one.
    const int state = m_underlineTag != 1 ? 1 : 0;
    updateUnderlineBtnForState(state);
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    if (!watermark)
        return;
    turnOffProportionalWatermarking();
    watermark->setIsUnderline(state == 1);
}

void KVFontWatermarkCellView::updateFontListMenu()
{
    if (const std::shared_ptr<KVWatermark> watermark = associatedWatermark())
        selectFont(watermark->fontName());
}

void KVFontWatermarkCellView::settingsChanged(KVWatermarkChangeType change)
{
    KVWatermarkCellView::settingsChanged(change);
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    switch (change) {
    case KVWatermarkChangeType::fontChanged:
        // Each case compares the control with the watermark first, so a change this cell made does
        // not reset it; for size, box text "31" already matches 31.7 and the typed flag survives.
        if (m_popUpBtnFontName->currentData(Qt::UserRole).toString() != watermark->fontName())
            selectFont(watermark->fontName());
        break;
    case KVWatermarkChangeType::fontSizeChanged:
        if (m_comboBoxFontSize->lineEdit()->text().toDouble() != std::trunc(watermark->fontSize()))
            showFontSize(watermark->fontSize());
        break;
    case KVWatermarkChangeType::fontColorChanged:
        m_colorWell->setColor(watermark->fontColor().toQColor());
        break;
    case KVWatermarkChangeType::underlineStyleChanged:
        if ((m_underlineTag == 1) != watermark->isUnderline())
            updateUnderlineBtnForState(watermark->isUnderline() ? 1 : 0);
        break;
    default:
        break;
    }
}

std::optional<KVWatermarkCellView::Proportion> KVFontWatermarkCellView::measureProportion(
    const KVWatermark &watermark, const QSizeF &photo) const
{
    // A font name no font can be made for gives no proportion, and so does a layout without area.
    const std::optional<QFont> font = platform::TextLayout::watermarkFont(watermark.fontName());
    if (!font)
        return std::nullopt;
    // The glyph box the preview and the batch lay the mark out with.
    const platform::TextLayout layout(
        measuredText(watermark), *font, watermark.fontSize(), watermark.isUnderline());
    if (!layout.hasArea())
        return std::nullopt;
    // The proportion is the laid-out text width over the photo width: 300 pixels of text on a
    // 1200-pixel photo give 0.25.
    return Proportion {true, layout.size().width() / photo.width()};
}
