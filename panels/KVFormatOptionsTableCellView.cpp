/*
 * Builds the format panel's controls, loads them from the shared format settings and writes the
 * user's edits back into those same settings, announcing each stored change with
 * notifyBulkSettingsChanged. The pop-up's item index doubles as the output type's raw value in
 * both directions, so the item order must match those raw values. Slider and number field show one
 * quality: a slider move rewrites the field, and a finished field edit moves the slider with its
 * signals blocked. updateSettings blocks signals while it reloads, so a reload is never taken for
 * a user edit.
 */
#include "panels/KVFormatOptionsTableCellView.h"

#include "controls/KVTextField.h"
#include "model/Localizer.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVOptionsHost.h"

#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

using OutputType = KVFormatSettings::KVOutputType;

KVFormatOptionsTableCellView::KVFormatOptionsTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVSettingsCellView(host, parent)
    , m_lblTitle(makeTitleLabel(QStringLiteral("lblTitle")))
    , m_lblFormat(makeLabel(QStringLiteral("lblFormat"), QRect(panelLeft + margin, headerHeight + 9, 70, 22)))
    , m_popUpBtnFormat(makePopUp(
          QStringLiteral("popUpBtnFormat"), QRect(panelLeft + margin + 74, headerHeight + 9, 140, 22)))
    , m_viewQualitySettings(new QWidget(this))
    , m_qualityFormatter(new KVNumberFormatter(KVFormatSettings::qualityRange, this))
{
    // The quality container and the unavailable-quality note share the same top-left corner below
    // the format row; updateQualityControls shows exactly one of them.
    const int left = panelLeft + margin;
    const int width = panelWidth - 2 * margin;
    m_viewQualitySettings->setObjectName(QStringLiteral("viewQualitySettings"));
    m_viewQualitySettings->setGeometry(left, headerHeight + 38, width, 50);

    // makeLabel's rectangle is read in the container's coordinates once the label is reparented
    // into it.
    m_lblQuality = makeLabel(QStringLiteral("lblQuality"), QRect(0, 0, 74, 22));
    m_lblQuality->setParent(m_viewQualitySettings);
    m_sliderQuality = new KVSlider(m_viewQualitySettings);
    m_sliderQuality->setObjectName(QStringLiteral("sliderQuality"));
    // The slider leaves 58 px on the right: the 50 px field at width - 50 plus an 8 px gap.
    m_sliderQuality->setGeometry(74, 0, width - 74 - 58, 22);
    m_sliderQuality->setRange(
        int(KVFormatSettings::qualityRange.minimum), int(KVFormatSettings::qualityRange.maximum));
    m_sliderQuality->setTrack(KVSlider::Track::filled);
    m_textFieldQuality = makeTextField(QStringLiteral("textFieldQuality"), QRect(width - 50, 0, 50, 22));
    m_textFieldQuality->setParent(m_viewQualitySettings);
    m_textFieldQuality->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_checkBoxKeepOriginalQuality = new QCheckBox(m_viewQualitySettings);
    m_checkBoxKeepOriginalQuality->setObjectName(QStringLiteral("checkBoxKeepOriginalQuality"));
    m_checkBoxKeepOriginalQuality->setGeometry(0, 30, 18, 18);
    m_lblKeepOriginalQuality =
        makeLabel(QStringLiteral("lblKeepOriginalQuality"), QRect(22, 28, width - 22, 22));
    m_lblKeepOriginalQuality->setParent(m_viewQualitySettings);
    m_lblUnavailableQualitySettings =
        makeLabel(QStringLiteral("lblUnavailableQualitySettings"), QRect(left, headerHeight + 38, width, 40));
    m_lblUnavailableQualitySettings->setWordWrap(true);
    m_lblUnavailableQualitySettings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette notePalette = m_lblUnavailableQualitySettings->palette();
    // The note is drawn in white at 55% opacity so it reads as secondary text.
    notePalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.55));
    m_lblUnavailableQualitySettings->setPalette(notePalette);

    m_textFieldQuality->setEndingString(QStringLiteral("%"));
    // The formatter refuses, while the user types, any text outside the quality range.
    m_textFieldQuality->setFormatter(m_qualityFormatter);
    m_lblTitle->setText(text("format"));
    m_lblFormat->setText(text("format.lblFormat"));
    m_lblQuality->setText(text("format.lblQuality"));
    m_lblKeepOriginalQuality->setText(text("format.option.keepOriginalQuality"));
    m_lblUnavailableQualitySettings->setText(text("format.note.unavailableQuality"));
    // Index 0 is the "don't change" choice; the file types follow in raw-value order.
    m_popUpBtnFormat->addItems({text("format.dontChange"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
        QStringLiteral("GIF"), QStringLiteral("BMP"), QStringLiteral("TIFF")});
    m_popUpBtnFormat->setCurrentIndex(0);
    // Loaded before the connections below exist, so loading triggers none of the handlers.
    updateSettings();

    // activated fires only for the user's choices, not for setCurrentIndex.
    connect(m_popUpBtnFormat, &QComboBox::activated, this, [this] { formatDidChange(); });
    connect(m_sliderQuality, &KVSlider::userValueChanged, this, [this] { qualityDidChange(); });
    connect(
        m_checkBoxKeepOriginalQuality, &QCheckBox::clicked, this, [this] { toggleKeepOriginalQuality(); });
    connect(m_textFieldQuality, &QLineEdit::editingFinished, this,
        [this] { controlTextDidEndEditing(m_textFieldQuality); });
}

KVFormatSettings &KVFormatOptionsTableCellView::settings() const
{
    return host().settings().formatSettings;
}

void KVFormatOptionsTableCellView::updateQualityControls(OutputType type)
{
    // Leaving the type unchanged still shows the quality controls, with the label naming JPEG
    // quality explicitly.
    const bool jpegQualityApplies = type == OutputType::dontChange || type == OutputType::JPEG;
    m_viewQualitySettings->setVisible(jpegQualityApplies);
    m_lblUnavailableQualitySettings->setVisible(!jpegQualityApplies);
    m_lblQuality->setText(
        text(type == OutputType::dontChange ? "format.lblJpegQuality" : "format.lblQuality"));
}

void KVFormatOptionsTableCellView::updateSettings()
{
    const KVFormatSettings &stored = settings();
    {
        // Blocked so that listeners of the pop-up's signals do not take the reload as a change.
        const QSignalBlocker blocker(m_popUpBtnFormat);
        m_popUpBtnFormat->setCurrentIndex(int(rawValue(stored.fileType)));
    }
    updateQualityControls(stored.fileType);
    // A preset may hold any number; it is shown within the range the field accepts.
    const int quality = int(KVFormatSettings::qualityRange.clamped(stored.quality));
    {
        // Anything the slider emits for setValue is suppressed, so the clamped value is not
        // written back into the settings.
        const QSignalBlocker blocker(m_sliderQuality);
        m_sliderQuality->setValue(quality);
    }
    // setText does not emit editingFinished, so this does not reach controlTextDidEndEditing.
    m_textFieldQuality->setText(QString::number(quality));
    m_checkBoxKeepOriginalQuality->setChecked(stored.keepOriginalQuality);
}

void KVFormatOptionsTableCellView::formatDidChange()
{
    // An index with no output type (such as -1 with nothing selected) gives none and changes
    // nothing.
    const auto type = fromRawValue<OutputType>(m_popUpBtnFormat->currentIndex());
    if (!type)
        return;
    // The quality controls follow the pop-up even when the type equals the stored one.
    updateQualityControls(*type);
    if (*type != settings().fileType) {
        settings().fileType = *type;
        notifyBulkSettingsChanged();
    }
}

void KVFormatOptionsTableCellView::qualityDidChange()
{
    const int value = m_sliderQuality->value();
    // The field follows the slider; setting its text stores nothing, so each move is stored once.
    m_textFieldQuality->setText(QString::number(value));
    settings().quality = value;
    notifyBulkSettingsChanged();
}

void KVFormatOptionsTableCellView::toggleKeepOriginalQuality()
{
    settings().keepOriginalQuality = m_checkBoxKeepOriginalQuality->isChecked();
    notifyBulkSettingsChanged();
}

void KVFormatOptionsTableCellView::controlTextDidEndEditing(QObject *field)
{
    // Only the quality field is handled; any other object is ignored.
    if (field != m_textFieldQuality)
        return;
    const QString text = m_textFieldQuality->text();
    // An emptied field shows the slider's value again and leaves the settings untouched.
    if (text.isEmpty()) {
        m_textFieldQuality->setText(QString::number(m_sliderQuality->value()));
        return;
    }
    // Text that is not a number, or one too large to hold, counts as 0. For example, "0005" gives
    // 5.
    const qint64 quality = KVNumberFormatter::numberFromString(text).value_or(0);
    {
        const QSignalBlocker blocker(m_sliderQuality);
        m_sliderQuality->setValue(int(KVFormatSettings::qualityRange.clamped(quality)));
    }
    // The settings keep the parsed number while the slider shows it clamped; an unchanged number
    // is neither stored nor announced.
    if (quality != settings().quality) {
        settings().quality = quality;
        notifyBulkSettingsChanged();
    }
}
