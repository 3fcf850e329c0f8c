#pragma once

#include "model/KVRenameSettings.h"
#include "panels/KVSettingsCellView.h"

class KVNumberFormatter;
class KVPopUpButton;
class KVTextField;
class KVTextFormatter;
class QLabel;

/// The rename panel: the base name of the output files, the number to count from, how many digits
/// the number has and whether it follows or precedes the name. Every keystroke in a field is
/// stored (none for an empty field) and announced; the pop-ups store and announce a change only.
///
/// The name takes at most 230 UTF-16 units and never "/" or NUL, so that it stays one file name;
/// the number takes digits from 0 to 9999. Values outside these bounds, from a preset, are shown
/// within them.
class KVRenameOptionsTableCellView : public KVSettingsCellView
{
    Q_OBJECT
public:
    explicit KVRenameOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblName() const { return m_lblName; }
    QLabel *lblBeginAt() const { return m_lblBeginAt; }
    KVTextField *textFieldName() const { return m_textFieldName; }
    KVTextField *textFieldBeginAt() const { return m_textFieldBeginAt; }
    KVPopUpButton *popUpBtnNumberOfPaddingZeros() const { return m_popUpBtnNumberOfPaddingZeros; }
    KVPopUpButton *popUpBtnDigitsPosition() const { return m_popUpBtnDigitsPosition; }

    void numberOfZeroPaddedDigitsDidChange();
    void digitsPositionDidChange();
    void controlTextDidChange(QObject *field);
    void updateSettings() override;

private:
    KVRenameSettings &settings() const;

    QLabel *m_lblTitle;
    QLabel *m_lblName;
    QLabel *m_lblBeginAt;
    KVTextField *m_textFieldName;
    KVTextField *m_textFieldBeginAt;
    KVPopUpButton *m_popUpBtnNumberOfPaddingZeros;
    KVPopUpButton *m_popUpBtnDigitsPosition;
    KVTextFormatter *m_nameFormatter;
    KVNumberFormatter *m_beginAtFormatter;
};
