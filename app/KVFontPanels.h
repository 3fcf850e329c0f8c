#pragma once

#include <QColorDialog>
#include <QFontDialog>
#include <QObject>
#include <QPointer>

class KVFontPanelTarget;
class QFont;
class QWidget;

namespace platform {
class FontRegistry;
}

/// The Fonts and Colors panels: a font dialog and the application's one colour panel
/// (`KVColorPanel`), without buttons, that stay open beside the main window and edit the selected text,
/// date-stamp or script watermark as the user picks. Each pick is applied at once; a panel opened with
/// nothing to edit changes nothing. Main thread.
class KVFontPanels : public QObject
{
    Q_OBJECT
public:
    /// The sum of the font panel's modes that the watermarks use: face, size, collection and
    /// text colour. The panel offers no underline, strike-through or shadow controls.
    static constexpr int validModesForFontPanel = 1031;

    /// `target` outlives the panels; `parent` is the window they stay beside.
    KVFontPanels(KVFontPanelTarget &target, QWidget *parent, const platform::FontRegistry &fonts);
    ~KVFontPanels() override;

    /// Shows the font panel on the selected watermark's font, made on first use.
    void showFontPanel();
    void showColorPanel();
    /// The panels show the selected watermark's font and colour (after a new selection).
    void refreshFromSelection();

    QFontDialog *fontPanel() const { return m_fontPanel; }
    QColorDialog *colorPanel() const { return m_colorPanel; }

    /// The font panel's pick: the face of that family and style, and the size, become the
    /// selected watermark's font name and size. A face that is not installed, or a watermark
    /// whose own font is not installed, changes nothing.
    void changeFont(const QFont &font);
    /// The colour panel's pick becomes the selected watermark's font colour, through its cell.
    void changeColor(const QColor &color);

private:
    void makeFontPanel();
    void makeColorPanel();

    KVFontPanelTarget &m_target;
    QPointer<QWidget> m_parent;
    const platform::FontRegistry &m_fonts;
    QPointer<QFontDialog> m_fontPanel;
    QPointer<QColorDialog> m_colorPanel;
    /// Set while the panels are being updated from the watermark, whose own values come back
    /// through the panels' change signals.
    bool m_updatingPanels = false;
};
