#pragma once

#include "model/KVFormatSettings.h"
#include "panels/KVSettingsCellView.h"

class KVNumberFormatter;
class KVPopUpButton;
class KVSlider;
class KVTextField;
class QCheckBox;
class QLabel;

/// The format panel: the output type, and the JPEG quality (a slider and a number field kept in
/// step) with the flag to keep the original quality. The quality controls show only where a JPEG
/// quality applies (JPEG output, or the type left unchanged); other types show a note instead.
///
/// Every move of the slider by the user is stored and announced, also onto the value already
/// stored (the slider does not select the row when pressed); the field
/// commits when its editing ends (Return or leaving it after a change), and an emptied field
/// takes the slider's value back without storing anything. Typing is guarded to 1 to 100.
class KVFormatOptionsTableCellView : public KVSettingsCellView
{
    Q_OBJECT
public:
    explicit KVFormatOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblFormat() const { return m_lblFormat; }
    KVPopUpButton *popUpBtnFormat() const { return m_popUpBtnFormat; }
    QLabel *lblQuality() const { return m_lblQuality; }
    KVSlider *sliderQuality() const { return m_sliderQuality; }
    KVTextField *textFieldQuality() const { return m_textFieldQuality; }
    QLabel *lblKeepOriginalQuality() const { return m_lblKeepOriginalQuality; }
    QCheckBox *checkBoxKeepOriginalQuality() const { return m_checkBoxKeepOriginalQuality; }
    QWidget *viewQualitySettings() const { return m_viewQualitySettings; }
    QLabel *lblUnavailableQualitySettings() const { return m_lblUnavailableQualitySettings; }

    void formatDidChange();
    void qualityDidChange();
    void toggleKeepOriginalQuality();
    void controlTextDidEndEditing(QObject *field);
    void updateQualityControls(KVFormatSettings::KVOutputType type);
    void updateSettings() override;

private:
    KVFormatSettings &settings() const;

    QLabel *m_lblTitle;
    QLabel *m_lblFormat;
    KVPopUpButton *m_popUpBtnFormat;
    QWidget *m_viewQualitySettings;
    QLabel *m_lblQuality;
    KVSlider *m_sliderQuality;
    KVTextField *m_textFieldQuality;
    QLabel *m_lblKeepOriginalQuality;
    QCheckBox *m_checkBoxKeepOriginalQuality;
    QLabel *m_lblUnavailableQualitySettings;
    KVNumberFormatter *m_qualityFormatter;
};
