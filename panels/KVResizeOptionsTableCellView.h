#pragma once

#include "model/KVResizeSettings.h"
#include "panels/KVSettingsCellView.h"

class KVNumberFormatter;
class KVPopUpButton;
class KVTextField;
class QCheckBox;
class QLabel;

/// The resize panel: the resize type, the width, height or percentage the type needs, and the
/// flag that keeps smaller photos from being enlarged. The fields shown follow the type; the type
/// icon lights up once the values the type needs are present. Every edit is stored at once,
/// announced, and asks for the preview to be rebuilt half a second later.
///
/// Typing is guarded by the formatters: width and height 1 to 9999, percentage 1 to 1000, digits
/// only; an empty field stores none.
class KVResizeOptionsTableCellView : public KVSettingsCellView
{
    Q_OBJECT
public:
    explicit KVResizeOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    QLabel *lblTitle() const { return m_lblTitle; }
    KVPopUpButton *popUpBtnResizeType() const { return m_popUpBtnResizeType; }
    QLabel *imageViewResizeType() const { return m_imageViewResizeType; }
    QCheckBox *checkBoxDontEnlargeSmallerImages() const { return m_checkBoxDontEnlargeSmallerImages; }
    QLabel *lblDontEnlargeSmallerImages() const { return m_lblDontEnlargeSmallerImages; }
    KVTextField *textFieldWidthOrHeight() const { return m_textFieldWidthOrHeight; }
    KVTextField *textFieldPercent() const { return m_textFieldPercent; }
    KVTextField *textFieldHeight() const { return m_textFieldHeight; }
    QLabel *lblWidth() const { return m_lblWidth; }
    QLabel *lblHeight() const { return m_lblHeight; }
    /// The name of the type icon shown now.
    QString resizeTypeImageName() const { return m_resizeTypeImageName; }

    /// The user chose a type (also the one already chosen).
    void resizeTypeDidChange();
    /// The user clicked the don't-enlarge check box.
    void toggleDontEnlargeSmallerImages();
    /// The user edited the text of one of the fields.
    void controlTextDidChange(QObject *field);
    void updateSettings() override;
    void updateResizeControls(KVResizeType type);
    void updateImage();

private:
    KVResizeSettings &settings() const;
    void setDontEnlargeLabelDimmed(bool dimmed);
    void placeFields(KVResizeType type);

    QLabel *m_lblTitle;
    KVPopUpButton *m_popUpBtnResizeType;
    QLabel *m_imageViewResizeType;
    QCheckBox *m_checkBoxDontEnlargeSmallerImages;
    QLabel *m_lblDontEnlargeSmallerImages;
    KVTextField *m_textFieldWidthOrHeight;
    KVTextField *m_textFieldPercent;
    KVTextField *m_textFieldHeight;
    QLabel *m_lblWidth;
    QLabel *m_lblHeight;
    KVNumberFormatter *m_sizeFormatter;
    KVNumberFormatter *m_percentFormatter;
    QString m_resizeTypeImageName;
};
