/*
 * Builds the rename panel's controls at fixed positions inside the panel and keeps them in step
 * with the host's rename settings. updateSettings copies stored values into the controls. The
 * handlers copy user edits back into the settings and announce each change through
 * notifyBulkSettingsChanged. Pop-ups are wired through activated and fields through textEdited;
 * both fire only on user action, so the programmatic updates in updateSettings do not loop back
 * into the handlers.
 */
#include "panels/KVRenameOptionsTableCellView.h"

#include "controls/KVTextField.h"
#include "model/Localizer.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVTextFormatter.h"

#include "controls/KVPopUpButton.h"
#include <QLabel>
#include <QSignalBlocker>

using NumberFormat = KVRenameSettings::KVNumberFormat;
using DigitsPosition = KVRenameSettings::KVDigitsPosition;

KVRenameOptionsTableCellView::KVRenameOptionsTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVSettingsCellView(host, parent)
    , m_lblTitle(makeTitleLabel(QStringLiteral("lblTitle")))
    , m_lblName(makeLabel(QStringLiteral("lblName"), QRect(panelLeft + margin, headerHeight + 9, 60, 22)))
    , m_lblBeginAt(
          makeLabel(QStringLiteral("lblBeginAt"), QRect(panelLeft + margin, headerHeight + 38, 60, 22)))
    , m_textFieldName(makeTextField(QStringLiteral("textFieldName"),
          QRect(panelLeft + margin + 62, headerHeight + 9, panelWidth - 2 * margin - 62, 22)))
    , m_textFieldBeginAt(makeTextField(
          QStringLiteral("textFieldBeginAt"), QRect(panelLeft + margin + 62, headerHeight + 38, 48, 22)))
    , m_popUpBtnNumberOfPaddingZeros(makePopUp(QStringLiteral("popUpBtnNumberOfPaddingZeros"),
          QRect(panelLeft + margin + 114, headerHeight + 38, 60, 22)))
    , m_popUpBtnDigitsPosition(makePopUp(QStringLiteral("popUpBtnDigitsPosition"),
          QRect(panelLeft + margin + 178, headerHeight + 38, panelWidth - 2 * margin - 178, 22)))
    , m_nameFormatter(new KVTextFormatter(this))
    , m_beginAtFormatter(new KVNumberFormatter(KVRenameSettings::startingNumberRange, this))
{
    // Item order is load-bearing: an item's index is read as the raw value of a number format, in
    // both updateSettings and numberOfZeroPaddedDigitsDidChange.
    m_popUpBtnNumberOfPaddingZeros->addItems(
        {text("rename.numberFormat.fourDigits"), text("rename.numberFormat.threeDigits"),
            text("rename.numberFormat.twoDigits"), text("rename.numberFormat.oneDigit")});

    m_lblTitle->setText(text("rename"));
    m_lblName->setText(text("rename.lblName"));
    m_lblBeginAt->setText(text("rename.lblBeginAt"));
    m_textFieldName->setToolTip(text("rename.baseNameTextField.toolTip"));
    m_textFieldBeginAt->setToolTip(text("rename.beginAtTextField.toolTip"));
    m_popUpBtnNumberOfPaddingZeros->setToolTip(text("rename.zeroPaddingPopUp.toolTip"));
    m_popUpBtnDigitsPosition->setToolTip(text("rename.digitsPositionPopUp.toolTip"));
    m_nameFormatter->setMaxLength(int(KVRenameSettings::baseNameMaxLength()));
    // A base name is one file name: no folder separator, no NUL.
    m_nameFormatter->setRefusedCharacters(QStringLiteral("/") + QChar(u'\0'));
    m_textFieldName->setFormatter(m_nameFormatter);
    m_textFieldBeginAt->setFormatter(m_beginAtFormatter);
    // Suffix comes first, so index 0 stands for the digits-position raw value 0.
    m_popUpBtnDigitsPosition->addItems(
        {text("rename.digitsPosition.suffix"), text("rename.digitsPosition.prefix")});
    m_popUpBtnDigitsPosition->setCurrentIndex(0);
    updateSettings();

    connect(m_popUpBtnNumberOfPaddingZeros, &QComboBox::activated, this,
        [this] { numberOfZeroPaddedDigitsDidChange(); });
    connect(m_popUpBtnDigitsPosition, &QComboBox::activated, this, [this] { digitsPositionDidChange(); });
    for (KVTextField *field : {m_textFieldName, m_textFieldBeginAt})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
}

KVRenameSettings &KVRenameOptionsTableCellView::settings() const
{
    return host().settings().renameSettings;
}

void KVRenameOptionsTableCellView::updateSettings()
{
    const KVRenameSettings &stored = settings();
    QString name = stored.name.value_or(QString());
    // Only the display is cleaned and truncated; the stored name stays as it is until the user
    // edits the field. For example, a stored "a/b" shows as "ab".
    name.remove(u'/').remove(QChar(u'\0'));
    m_textFieldName->setText(name.left(int(KVRenameSettings::baseNameMaxLength())));
    {
        // The blockers silence currentIndexChanged while syncing. activated is not emitted by
        // setCurrentIndex in any case.
        const QSignalBlocker padding(m_popUpBtnNumberOfPaddingZeros);
        m_popUpBtnNumberOfPaddingZeros->setCurrentIndex(int(rawValue(stored.numberFormat)));
        const QSignalBlocker position(m_popUpBtnDigitsPosition);
        m_popUpBtnDigitsPosition->setCurrentIndex(int(rawValue(stored.digitsPosition)));
    }
    // Values outside the range are clamped for display only. An absent number shows as an empty
    // field.
    m_textFieldBeginAt->setText(stored.startingNumber
            ? QString::number(KVRenameSettings::startingNumberRange.clamped(*stored.startingNumber))
            : QString());
}

void KVRenameOptionsTableCellView::numberOfZeroPaddedDigitsDidChange()
{
    // An index with no matching format, such as −1 for an empty pop-up, gives none and is ignored.
    // Choosing the current value again does not announce a change.
    const auto format = fromRawValue<NumberFormat>(m_popUpBtnNumberOfPaddingZeros->currentIndex());
    if (!format || *format == settings().numberFormat)
        return;
    settings().numberFormat = *format;
    notifyBulkSettingsChanged();
}

void KVRenameOptionsTableCellView::digitsPositionDidChange()
{
    const auto position = fromRawValue<DigitsPosition>(m_popUpBtnDigitsPosition->currentIndex());
    if (!position || *position == settings().digitsPosition)
        return;
    settings().digitsPosition = *position;
    notifyBulkSettingsChanged();
}

void KVRenameOptionsTableCellView::controlTextDidChange(QObject *field)
{
    KVRenameSettings &stored = settings();
    if (field == m_textFieldBeginAt) {
        const QString text = m_textFieldBeginAt->text();
        // An empty field stores none. Text that does not parse as a number stores 0, so a
        // non-empty field always stores some number.
        stored.startingNumber = text.isEmpty()
            ? std::nullopt
            : std::optional<qint64>(KVNumberFormatter::numberFromString(text).value_or(0));
        notifyBulkSettingsChanged();
    } else if (field == m_textFieldName) {
        const QString text = m_textFieldName->text();
        // An emptied name field stores none, not an empty string.
        stored.name = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        notifyBulkSettingsChanged();
    }
}
