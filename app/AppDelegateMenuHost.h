#pragma once

#include "app/KVFontPanelTarget.h"
#include "app/KVFontPanels.h"
#include "app/KVMainMenu.h"

#include <QHash>

#include <functional>
#include <memory>

class AppDelegate;

namespace platform {
class FontRegistry;
class UserDefaults;
} // namespace platform

/// The main menu's and the font panels' view of the application delegate: the state the menu
/// validation reads, the performers of the commands, and the watermark the text commands and
/// panels edit.
///
/// Commands whose windows are made elsewhere (about, welcome, quick tour, the preset commands, the
/// web pages) are registered with `setCommandPerformer` by whoever provides them; until then their
/// items stay disabled.
///
/// The editor screen answers the rest: which options row is selected, whether the sidebar shows
/// (Toggle Sidebar asks it to switch), how a watermark's colour-well cell takes a colour, and which
/// watermark is being edited in place on the canvas. While one is, the text commands and the
/// panels edit that watermark, so their picks show in the editor at once; otherwise they edit the
/// watermark of the selected row.
class AppDelegateMenuHost : public KVMenuCommandHost, public KVFontPanelTarget
{
public:
    AppDelegateMenuHost(
        AppDelegate &delegate, platform::UserDefaults &defaults, const platform::FontRegistry &fonts);

    KVMenuState menuState() override;
    void performMenuCommand(KVMenuCommand command) override;
    bool providesCommand(KVMenuCommand command) const override;

    /// Registers (or with an empty function withdraws) the performer of a command.
    void setCommandPerformer(KVMenuCommand command, std::function<void()> performer);

    /// Replace what the editor screen answers (tests). The selected options row is -1 for none;
    /// rows below the watermark count are watermark rows. The sidebar's state is none without an
    /// editor (no title change).
    void setSelectedOptionsRowProvider(std::function<qint64()> provider);
    void setCellColorSetter(std::function<void(qint64 row, const QColor &color)> setter);
    void setSidebarShownProvider(std::function<std::optional<bool>()> provider);
    void setEditedWatermarkProvider(std::function<std::shared_ptr<KVWatermark>()> provider);

    std::shared_ptr<KVWatermark> selectedTextWatermark() override;
    void setSelectedCellColor(const QColor &color) override;

    KVFontPanels &fontPanels() { return *m_fontPanels; }

private:
    bool isEditorScreenShown() const;
    /// The watermark the text commands and panels act on, whatever its kind: the one edited in
    /// place, else that of the selected options row; null for none.
    std::shared_ptr<KVWatermark> selectedWatermark() const;
    /// The options row of that watermark; -1 for none.
    qint64 selectedWatermarkRow() const;
    void registerOwnCommands();
    void answerFromTheEditor();
    void editSelectedText(const std::function<void(KVWatermark &)> &edit);

    AppDelegate &m_delegate;
    platform::UserDefaults &m_defaults;
    const platform::FontRegistry &m_fonts;
    QHash<KVMenuCommand, std::function<void()>> m_performers;
    std::function<qint64()> m_selectedOptionsRow;
    std::function<void(qint64, const QColor &)> m_cellColorSetter;
    std::function<std::optional<bool>()> m_sidebarShown;
    std::function<std::shared_ptr<KVWatermark>()> m_editedWatermark;
    std::unique_ptr<KVFontPanels> m_fontPanels;
};
