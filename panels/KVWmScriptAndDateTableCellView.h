#pragma once

#include "panels/KVFontWatermarkCellView.h"

class KVTextFormatter;

/// The options-table cell of script and date-stamp watermarks: besides the text cell's controls,
/// the script's text (script watermarks) or the date style (date stamps), one of them shown after
/// the watermark's type.
///
/// The script text is stored when its editing ends (Return or leaving the field), at most as long
/// as a watermark's text may be (`KVWatermark::maximumTextLength`). The date-style pop-up lists the
/// styles short, medium, long and full as the date stamp writes them, with the first day of 1970 as
/// the example; a stored style outside them shows as short, and the watermark keeps it until the
/// user picks one. Choosing a style switches proportional sizing off, as font changes do. Main
/// thread only.
class KVWmScriptAndDateTableCellView : public KVFontWatermarkCellView
{
    Q_OBJECT
public:
    explicit KVWmScriptAndDateTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    KVTextField *textFieldScriptText() const { return m_textFieldScriptText; }
    KVPopUpButton *popUpBtnDateStyle() const { return m_popUpBtnDateStyle; }

    void updateView() override;

    // The user's actions ----------------------------------------------------------------------------
    void dateStyleDidChange();
    /// Editing of the script text ended: the field's text becomes the watermark's.
    void scriptTextEditingDidEnd();

    /// Fills the date-style pop-up in the user's locale (or `localeName`).
    void fillDateStyleMenu(const QString &localeName = QString());

protected:
    void layoutControls() override;
    QString measuredText(const KVWatermark &watermark) const override;

private:
    KVTextField *m_textFieldScriptText;
    KVPopUpButton *m_popUpBtnDateStyle;
    KVTextFormatter *m_scriptFormatter;
};
