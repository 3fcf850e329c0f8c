#pragma once

#include "panels/KVWatermarkCellView.h"
#include "panels/KVWatermarkImageFile.h"

#include <QSizeF>

class KVThreePartImageButton;

/// The options-table cell of an image watermark: type, Browse (picks the picture), width and
/// height in photo pixels with the constrain-proportions toggle, opacity, the proportional-size
/// toggle and delete, with the add button in the first row's title bar.
///
/// Browse takes a raster picture, fits it inside the selected photo (upright) without enlarging
/// it, and stores its path and an upright copy; a file that is missing, unreadable, not a raster
/// picture or too large is refused with a message and leaves the watermark as it was. Width and
/// height stay within 1 to 20000 pixels, also when one follows the other under the picture's
/// aspect ratio. Editing either turns proportional sizing off; the proportional toggle measures
/// the stored size against the preview's photo, along its longer side. The dialogs come from the
/// host. Main thread only.
class KVWatermarkImageOptionsTableCellView : public KVWatermarkCellView
{
    Q_OBJECT
public:
    explicit KVWatermarkImageOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    KVThreePartImageButton *btnBrowse() const { return m_btnBrowse; }
    KVTextField *textFieldImageWidth() const { return m_textFieldImageWidth; }
    KVTextField *textFieldImageHeight() const { return m_textFieldImageHeight; }
    KVButtonCellWithImage *btnConstrainProportions() const { return m_btnConstrainProportions; }

    /// The picture's own size (its pixels, or the placeholder's points): the aspect ratio that
    /// constrained edits keep. 1 x 1 until a picture is known.
    QSizeF imageActualSize() const { return m_imageActualSize; }

    void updateView() override;

    // The user's actions ----------------------------------------------------------------------------
    /// Asks for a picture and makes it the watermark's.
    void btnBrowseAction();
    void toggleConstrainImageProportions();
    /// Editing of the width (or height) field ended.
    void imageSideEditingDidEnd(bool width);

protected:
    void layoutControls() override;
    void settingsChanged(KVWatermarkChangeType change) override;
    std::optional<Proportion> measureProportion(
        const KVWatermark &watermark, const QSizeF &photo) const override;
    bool typeChangeResetsProportion() const override { return false; }

private:
    /// The size shown until the watermark's picture is known: the stored size, or `natural` stored
    /// first when the watermark has none.
    void showSizeOf(const QSizeF &natural);
    void showSide(KVTextField *field, double value);
    /// The number in the field; when it is empty, the stored side (at most 20000), or 1.
    int sideOf(KVTextField *field, const std::optional<double> &stored) const;
    /// Stores both sides, width first, and shows them.
    void storeSides(int width, int height);
    void setConstrainToggle(bool on);
    /// Tells the user why the picked file cannot be the picture.
    void refuseChoice(const QString &path, const watermarkImageFile::Choice &choice);

    KVThreePartImageButton *m_btnBrowse;
    KVTextField *m_textFieldImageWidth;
    KVTextField *m_textFieldImageHeight;
    KVButtonCellWithImage *m_btnConstrainProportions;
    KVNumberFormatter *m_sideFormatter;
    QSizeF m_imageActualSize {1, 1};
};
