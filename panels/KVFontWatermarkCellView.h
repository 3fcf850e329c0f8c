#pragma once

#include "panels/KVWatermarkCellView.h"

class KVBorderedColorWell;
class KVComboBox;
class KVPopUpButton;

/// The watermark cells whose mark is drawn text (text, date stamp, script): besides what every
/// watermark cell has, the font pop-up over the one shared font list, the font-size box, the colour
/// well and the underline toggle.
///
/// Changing the font, size or underline switches proportional sizing off (the mark's size is then
/// what the user set); colour and opacity leave it as it is. Turning the proportional toggle on
/// measures the text's glyph box at the watermark's size against the preview's photo, so the mark
/// keeps its size and place. Main thread only.
class KVFontWatermarkCellView : public KVWatermarkCellView
{
    Q_OBJECT
public:
    /// The sizes the size box lists.
    static const QList<int> &fontSizeChoices();

    KVPopUpButton *popUpBtnFontName() const { return m_popUpBtnFontName; }
    KVComboBox *comboBoxFontSize() const { return m_comboBoxFontSize; }
    KVBorderedColorWell *colorWell() const { return m_colorWell; }
    KVButtonCellWithImage *btnUnderline() const { return m_btnUnderline; }
    /// The underline state the button shows (its tag): 1 on, 0 off.
    int underlineTag() const { return m_underlineTag; }

    void updateView() override;

    // The user's actions ----------------------------------------------------------------------------
    void fontNameDidChange();
    /// A size chosen from the list or typed is stored when it differs from the watermark's; an
    /// empty or non-positive size is ignored. Confirming the box as the cell filled it (a
    /// fractional size shows in whole pixels) keeps the stored size.
    void fontSizeDidChange();
    /// Editing of the size ended: an emptied box shows the watermark's size again.
    void fontSizeEditingDidEnd();
    /// Stores the colour well's colour (never an argument's: the colour panel sets the well first).
    void fontColorDidChange();
    void toggleUnderline();

    /// The shared font list was built: shows the watermark's font in it.
    void updateFontListMenu();
    /// Selects the item of the watermark's font, when one stands for it.
    void selectFont(const QString &postScriptName);

protected:
    KVFontWatermarkCellView(KVOptionsHost &host, KVWatermarkType shownType, QWidget *parent);

    /// Places the font row at `top` (font pop-up, size, colour, underline).
    void layoutFontRow(int top);
    void settingsChanged(KVWatermarkChangeType change) override;
    std::optional<Proportion> measureProportion(
        const KVWatermark &watermark, const QSizeF &photo) const override;
    /// The text the preview draws for the watermark.
    virtual QString measuredText(const KVWatermark &watermark) const { return watermark.text(); }

private:
    void updateUnderlineBtnForState(int state);
    void showFontSize(double size);

    KVPopUpButton *m_popUpBtnFontName;
    KVComboBox *m_comboBoxFontSize;
    KVBorderedColorWell *m_colorWell;
    KVButtonCellWithImage *m_btnUnderline;
    KVNumberFormatter *m_fontSizeFormatter;
    int m_underlineTag = 0;
    /// The size box's text as the cell last wrote it, and whether the user has typed into the box
    /// since.
    QString m_shownFontSize;
    bool m_fontSizeTyped = false;
};
