#pragma once

#include <QColorDialog>
#include <QFontDialog>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class KVFontPanelTarget;
class QFont;
class QWidget;

namespace platform {
class FontRegistry;
}

/// The Fonts and Colors panels: a font dialog and the application's one colour panel
/// (`KVColorPanel`), without buttons, that stay open beside the main window and edit the selected text,
/// date-stamp or script watermark as the user picks. Each pick is applied at once; a panel opened with
/// nothing to edit changes nothing.
///
/// The font panel shows the font of the watermark it edits, and a sample of the chosen face at the
/// chosen size that follows each change: the editor sets it when another
/// watermark's row is selected (`setPanelFont`), and a font or size that watermark gets elsewhere
/// (the sidebar, the canvas, the menus) shows in the open panel at once, so that the next pick
/// starts from what the watermark has. Main thread.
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

    bool isFontPanelVisible() const;
    /// Shows the face (a PostScript name or one of its aliases) at the size in the font panel,
    /// changing no watermark. A name that is not installed leaves the panel as it is.
    void setPanelFont(const QString &postScriptName, double size);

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
    /// The selected watermark's font or size changed elsewhere: the open panel follows it.
    void watermarkChanged(const void *watermark, const QVariantMap &userInfo);

    KVFontPanelTarget &m_target;
    QPointer<QWidget> m_parent;
    const platform::FontRegistry &m_fonts;
    QPointer<QFontDialog> m_fontPanel;
    QPointer<QColorDialog> m_colorPanel;
    /// Set while the panels are being updated from the watermark, whose own values come back
    /// through the panels' change signals.
    bool m_updatingPanels = false;
};
