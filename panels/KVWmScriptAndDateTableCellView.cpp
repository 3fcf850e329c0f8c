/*
 * Serves datestamp and script watermarks in one cell. The script text field and the date-style
 * pop-up share one rectangle, and updateView shows whichever the watermark's type calls for. Date
 * styles map to pop-up items as style = index + 1 for styles 1 to 4, each item titled with the
 * epoch in that style. measuredText supplies the text proportional sizing measures: the
 * watermark's own text, or for a datestamp the date text for the selected photo.
 */
#include "panels/KVWmScriptAndDateTableCellView.h"

#include "controls/KVPopUpButton.h"
#include "controls/KVTextField.h"
#include "engine/WatermarkText.h"
#include "model/Localizer.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVTextFormatter.h"
#include "platform/DateStyleFormatter.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int dateStyleCount = 4;

} // namespace

KVWmScriptAndDateTableCellView::KVWmScriptAndDateTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVFontWatermarkCellView(host, KVWatermarkType::datestamp, parent)
    , m_textFieldScriptText(makeTextField(QStringLiteral("textFieldScriptText")))
    , m_popUpBtnDateStyle(new KVPopUpButton(this))
    , m_scriptFormatter(new KVTextFormatter(this))
{
    // The script text is limited to KVWatermark::maximumTextLength characters.
    m_scriptFormatter->setMaxLength(int(KVWatermark::maximumTextLength));
    m_textFieldScriptText->setFormatter(m_scriptFormatter);
    m_popUpBtnDateStyle->setObjectName(QStringLiteral("popUpBtnDateStyle"));
    m_popUpBtnDateStyle->setDelegate(this);
    m_popUpBtnDateStyle->setToolTip(text("popUpBtnDateStyle.toolTip"));
    watchClicks(m_popUpBtnDateStyle);
    fillDateStyleMenu();

    // activated fires only on a user's choice, so setting the index in code does not store a
    // style.
    connect(m_popUpBtnDateStyle, &QComboBox::activated, this, [this] { dateStyleDidChange(); });
    // Opening the pop-up counts as selecting this cell.
    connect(m_popUpBtnDateStyle, &DSImagePopUpButton::willPopUp, this, [this] { notifySelectionChanged(); });
    connect(m_textFieldScriptText, &QLineEdit::editingFinished, this, [this] { scriptTextEditingDidEnd(); });
    layoutControls();
    updateView();
}

void KVWmScriptAndDateTableCellView::layoutControls()
{
    KVFontWatermarkCellView::layoutControls();
    const int top = contentTop() + 9 + rowPitch;
    m_textFieldScriptText->setGeometry(left, top, right - left, 22);
    // Same rectangle as the script field; updateView hides one of the two.
    m_popUpBtnDateStyle->setGeometry(left, top, right - left, 22);
    layoutFontRow(top + rowPitch);
    layoutOpacityRow(top + 2 * rowPitch);
}

void KVWmScriptAndDateTableCellView::fillDateStyleMenu(const QString &localeName)
{
    const QSignalBlocker blocker(m_popUpBtnDateStyle);
    // The selection survives the refill. When the menu was empty the index is -1, which becomes 0.
    const int selected = m_popUpBtnDateStyle->currentIndex();
    m_popUpBtnDateStyle->clear();
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0);
    // Styles 1 to 4 fill items 0 to 3 in order.
    for (int style = 1; style <= dateStyleCount; ++style)
        m_popUpBtnDateStyle->addItem(
            platform::DateStyleFormatter::dateStampText(epoch, platform::DateStyle(style), localeName));
    m_popUpBtnDateStyle->setCurrentIndex(std::max(selected, 0));
}

void KVWmScriptAndDateTableCellView::updateView()
{
    KVFontWatermarkCellView::updateView();
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    if (!watermark)
        return;
    const bool script = watermark->type() == KVWatermarkType::script;
    m_textFieldScriptText->setVisible(script);
    m_popUpBtnDateStyle->setVisible(!script);
    // Only a script watermark writes its text; for a datestamp the hidden field keeps what it had.
    if (script)
        m_textFieldScriptText->setText(watermark->text());
    // A preset may hold a style no item stands for: it shows as the first, short.
    const qint64 style = watermark->dateStyle();
    const QSignalBlocker blocker(m_popUpBtnDateStyle);
    // For example, style 3 selects item 2, while style 0 or 7 selects item 0.
    m_popUpBtnDateStyle->setCurrentIndex(style >= 1 && style <= dateStyleCount ? int(style - 1) : 0);
}

void KVWmScriptAndDateTableCellView::dateStyleDidChange()
{
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    const int index = m_popUpBtnDateStyle->currentIndex();
    // An empty pop-up reports index -1, which stores nothing.
    if (!watermark || index < 0)
        return;
    // A style change turns proportional sizing off before the new style is stored.
    turnOffProportionalWatermarking();
    watermark->setDateStyle(index + 1);
}

void KVWmScriptAndDateTableCellView::scriptTextEditingDidEnd()
{
    // Unlike a date style change, a script edit leaves proportional sizing on.
    if (const std::shared_ptr<KVWatermark> watermark = associatedWatermark())
        watermark->setText(m_textFieldScriptText->text());
}

QString KVWmScriptAndDateTableCellView::measuredText(const KVWatermark &watermark) const
{
    // Any type other than datestamp measures its own text.
    if (watermark.type() != KVWatermarkType::datestamp)
        return watermark.text();
    // The date the preview prints for the selected photo.
    return watermarkText::dateStampText(
        host().selectedPhotoPath().value_or(QString()), watermark.dateStyle());
}
