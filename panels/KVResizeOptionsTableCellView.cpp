/*
 * Runs the resize panel of the options table: a pop-up picks the resize type, and the type decides
 * which of the width-or-height, height and percentage fields and labels show, where the fields sit
 * and whether the don't-enlarge check box can be used. updateSettings and updateResizeControls
 * only copy the host's resize settings into the controls. The handlers wired in the constructor
 * write user edits straight into those same settings, post the bulk-settings notification when a
 * stored value changed, refresh the type icon and ask the host to rebuild the preview. The icon
 * switches to its active variant whenever the settings' isCorrect() returns true.
 */
#include "panels/KVResizeOptionsTableCellView.h"

#include "controls/KVImages.h"
#include "controls/KVTextField.h"
#include "model/Localizer.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVOptionsHost.h"

#include "controls/KVPopUpButton.h"
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// The two image names for one resize type: the plain icon, and the active variant shown while the
// settings' isCorrect() holds.
struct TypeIcon
{
    const char *name;
    const char *activeName;
};

// byMaxSize breaks out to the final return, so it, and any value not listed here, gets the
// max-size icons.
TypeIcon iconOf(KVResizeType type)
{
    switch (type) {
    case KVResizeType::byWidth:
        return {"resTypeWidthImage", "resTypeWidthActiveImage"};
    case KVResizeType::byHeight:
        return {"resTypeHeightImage", "resTypeHeightActiveImage"};
    case KVResizeType::percentage:
        return {"resTypePercentageImage", "resTypePercentageActiveImage"};
    case KVResizeType::freeSize:
        return {"resTypeFreeSizeImage", "resTypeFreeSizeActiveImage"};
    case KVResizeType::byMaxSize:
        break;
    }
    return {"resTypeMaxSizeImage", "resTypeMaxSizeActiveImage"};
}

/// A stored number as the field shows it: as it stands, also outside what can be typed (a preset's
/// 0 is shown as 0, the value the batch start names when it refuses it); empty for none.
QString numberText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

// Free size and max size take both a width and a height, so they show two fields with their
// labels; every other type uses a single field.
bool usesTwoFields(KVResizeType type)
{
    return type == KVResizeType::freeSize || type == KVResizeType::byMaxSize;
}

} // namespace

KVResizeOptionsTableCellView::KVResizeOptionsTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVSettingsCellView(host, parent)
    , m_lblTitle(makeTitleLabel(QStringLiteral("lblTitle")))
    , m_popUpBtnResizeType(makePopUp(
          QStringLiteral("popUpBtnResizeType"), QRect(panelLeft + margin, headerHeight + 9, 170, 22)))
    , m_imageViewResizeType(new QLabel(this))
    , m_checkBoxDontEnlargeSmallerImages(new QCheckBox(this))
    , m_textFieldWidthOrHeight(makeTextField(QStringLiteral("textFieldWidthOrHeight"), {}))
    , m_textFieldPercent(makeTextField(
          QStringLiteral("textFieldPercent"), QRect(panelLeft + margin, headerHeight + 38, 90, 22)))
    , m_textFieldHeight(makeTextField(QStringLiteral("textFieldHeight"), {}))
    , m_sizeFormatter(new KVNumberFormatter(KVResizeSettings::sideRange, this))
    , m_percentFormatter(new KVNumberFormatter(KVResizeSettings::percentageRange, this))
{
    const int left = panelLeft + margin;
    m_imageViewResizeType->setObjectName(QStringLiteral("imageViewResizeType"));
    // The icon sits at the panel's right inner edge: 15 + 302 - 12 - 36 = 269.
    m_imageViewResizeType->setGeometry(panelLeft + panelWidth - margin - 36, headerHeight + 5, 36, 30);
    m_imageViewResizeType->setAlignment(Qt::AlignCenter);
    m_lblWidth = makeLabel(QStringLiteral("lblWidth"), QRect(left, headerHeight + 38, 44, 22));
    // The height label starts at left + 138, and placeFields puts its field 46 px further right,
    // the same offset the width field has from its label.
    m_lblHeight = makeLabel(QStringLiteral("lblHeight"), QRect(left + 138, headerHeight + 38, 44, 22));
    m_checkBoxDontEnlargeSmallerImages->setObjectName(QStringLiteral("checkBoxDontEnlargeSmallerImages"));
    m_checkBoxDontEnlargeSmallerImages->setGeometry(left, headerHeight + 68, 18, 18);
    m_lblDontEnlargeSmallerImages = makeLabel(
        QStringLiteral("lblDontEnlargeSmallerImages"), QRect(left + 22, headerHeight + 66, 240, 22));

    m_lblDontEnlargeSmallerImages->setText(text("resize.option.dontEnlargeSmallerImages"));
    for (KVTextField *field : {m_textFieldWidthOrHeight, m_textFieldHeight}) {
        field->setPlaceholderText(QStringLiteral("px"));
        field->setEndingString(QStringLiteral(" px"));
        field->setFormatter(m_sizeFormatter);
    }
    for (KVTextField *field : {m_textFieldWidthOrHeight, m_textFieldHeight, m_textFieldPercent}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::PlaceholderText, QColor(137, 137, 137));
        field->setPalette(palette);
        // Numbers and their unit placeholders sit at the right, as in the quality field.
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_textFieldPercent->setPlaceholderText(QStringLiteral("%"));
    m_textFieldPercent->setEndingString(QStringLiteral("%"));
    m_textFieldPercent->setFormatter(m_percentFormatter);
    m_lblTitle->setText(text("resize"));
    m_lblWidth->setText(text("resize.width"));
    m_lblHeight->setText(text("resize.height"));
    // The item order must follow KVResizeType's raw values: updateSettings selects the index
    // rawValue(type), and resizeTypeDidChange turns the index back with fromRawValue.
    m_popUpBtnResizeType->addItems({text("resizeType.byWidth"), text("resizeType.byHeight"),
        text("resizeType.percentage"), text("resizeType.freeSize"), text("resizeType.byMaxSize")});
    m_popUpBtnResizeType->setCurrentIndex(0);
    m_popUpBtnResizeType->setToolTip(text("popUpBtnResizeType.toolTip"));
    // Filled before the handlers are connected; activated and textEdited fire only on user
    // actions, so filling the controls never writes back into the settings.
    updateSettings();

    connect(m_popUpBtnResizeType, &QComboBox::activated, this, [this] { resizeTypeDidChange(); });
    connect(m_checkBoxDontEnlargeSmallerImages, &QCheckBox::clicked, this,
        [this] { toggleDontEnlargeSmallerImages(); });
    for (KVTextField *field : {m_textFieldWidthOrHeight, m_textFieldPercent, m_textFieldHeight})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
}

// The host's own object, not a copy: every write through this reference changes the host's
// settings at once.
KVResizeSettings &KVResizeOptionsTableCellView::settings() const
{
    return host().settings().resizeSettings;
}

void KVResizeOptionsTableCellView::updateSettings()
{
    const KVResizeType type = settings().resizeType;
    {
        // Blocked so that selecting the stored type emits nothing from the pop-up.
        const QSignalBlocker blocker(m_popUpBtnResizeType);
        m_popUpBtnResizeType->setCurrentIndex(int(rawValue(type)));
    }
    updateResizeControls(type);
}

void KVResizeOptionsTableCellView::placeFields(KVResizeType type)
{
    const int left = panelLeft + margin;
    const int top = headerHeight + 38;
    if (usesTwoFields(type)) {
        // Two-field layout: the width field starts 46 px right of the 44 px width label, the
        // height field at left + 184; the single field takes the percent field's place and width.
        // The height field is not moved for one-field types because updateResizeControls hides it.
        m_textFieldWidthOrHeight->setGeometry(left + 46, top, 84, 22);
        m_textFieldHeight->setGeometry(left + 184, top, 84, 22);
    } else {
        m_textFieldWidthOrHeight->setGeometry(left, top, 90, 22);
    }
}

void KVResizeOptionsTableCellView::updateResizeControls(KVResizeType type)
{
    const bool percentage = type == KVResizeType::percentage;
    const bool twoFields = usesTwoFields(type);
    placeFields(type);
    m_textFieldWidthOrHeight->setVisible(!percentage);
    m_textFieldHeight->setVisible(twoFields);
    m_textFieldPercent->setVisible(percentage);
    m_lblWidth->setVisible(twoFields);
    m_lblHeight->setVisible(twoFields);

    // Percentage needs no don't-enlarge flag: its label is dimmed and the box disabled and
    // unchecked. For the other types the box is enabled here and then given the stored flag at the
    // end.
    setDontEnlargeLabelDimmed(percentage);
    m_checkBoxDontEnlargeSmallerImages->setEnabled(!percentage);
    m_checkBoxDontEnlargeSmallerImages->setChecked(!percentage);
    updateImage();

    const KVResizeSettings &stored = settings();
    // The stored type decides where the height goes, and both callers have already made it equal
    // to type. For byHeight the single field shows the height, replacing the width text just set;
    // for the two-field types it goes to the second field; with no height stored the second field
    // is emptied.
    m_textFieldWidthOrHeight->setText(numberText(stored.width));
    if (!stored.height)
        m_textFieldHeight->setText(QString());
    else if (stored.resizeType == KVResizeType::byHeight)
        m_textFieldWidthOrHeight->setText(numberText(stored.height));
    else
        m_textFieldHeight->setText(numberText(stored.height));
    m_textFieldPercent->setText(numberText(stored.percentage));
    if (!percentage)
        m_checkBoxDontEnlargeSmallerImages->setChecked(stored.dontEnlargeSmallerImages);
}

void KVResizeOptionsTableCellView::setDontEnlargeLabelDimmed(bool dimmed)
{
    QPalette palette = m_lblDontEnlargeSmallerImages->palette();
    // Dimmed text is white at 23% opacity; undimmed it is opaque white.
    palette.setColor(QPalette::WindowText, dimmed ? QColor::fromRgbF(1, 1, 1, 0.23) : QColor(Qt::white));
    m_lblDontEnlargeSmallerImages->setPalette(palette);
}

void KVResizeOptionsTableCellView::updateImage()
{
    const TypeIcon icon = iconOf(settings().resizeType);
    // The chosen name is kept so that resizeTypeImageName reports the icon shown.
    m_resizeTypeImageName = QString::fromLatin1(settings().isCorrect() ? icon.activeName : icon.name);
    m_imageViewResizeType->setPixmap(KVImages::named(m_resizeTypeImageName));
}

void KVResizeOptionsTableCellView::resizeTypeDidChange()
{
    // An index with no matching type, such as -1 for an empty pop-up, gives no type, and nothing
    // changes.
    const auto type = fromRawValue<KVResizeType>(m_popUpBtnResizeType->currentIndex());
    if (!type)
        return;
    KVResizeSettings &stored = settings();
    // Only a real change of type clears the width, height and percentage. Choosing the type
    // already set keeps the values and only refreshes the controls.
    if (*type != stored.resizeType) {
        stored.resizeType = *type;
        stored.width.reset();
        stored.height.reset();
        stored.percentage.reset();
        host().requestPreviewRebuild();
        notifyBulkSettingsChanged();
    }
    updateResizeControls(*type);
}

void KVResizeOptionsTableCellView::toggleDontEnlargeSmallerImages()
{
    // Reads the box after the click has toggled it, so the stored flag matches what is shown.
    settings().dontEnlargeSmallerImages = m_checkBoxDontEnlargeSmallerImages->isChecked();
    host().requestPreviewRebuild();
    notifyBulkSettingsChanged();
}

void KVResizeOptionsTableCellView::controlTextDidChange(QObject *field)
{
    // A null sender returns before the icon refresh and the preview rebuild.
    if (!field)
        return;
    if (auto *textField = qobject_cast<KVTextField *>(field)) {
        KVResizeSettings &stored = settings();
        std::optional<qint64> *target = nullptr;
        // Mirrors updateResizeControls: under byHeight the single field edits the stored height,
        // otherwise the width.
        if (textField == m_textFieldWidthOrHeight)
            target = stored.resizeType == KVResizeType::byHeight ? &stored.height : &stored.width;
        else if (textField == m_textFieldHeight)
            target = &stored.height;
        else if (textField == m_textFieldPercent)
            target = &stored.percentage;
        if (target) {
            const QString text = textField->text();
            // An empty field stores none; non-empty text that numberFromString cannot read stores
            // 0.
            const std::optional<qint64> value = text.isEmpty()
                ? std::nullopt
                : std::optional<qint64>(KVNumberFormatter::numberFromString(text).value_or(0));
            // Only a stored value that really changed is announced; the icon and the preview
            // rebuild below follow every edit.
            if (value != *target) {
                *target = value;
                notifyBulkSettingsChanged();
            }
        }
    }
    updateImage();
    host().requestPreviewRebuild();
}
