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
/// Commands whose windows or screens are made elsewhere (about, welcome, quick tour, the preset
/// commands, the sidebar, the web pages) are registered with `setCommandPerformer` by whoever
/// provides them; until then their items stay disabled.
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

    /// Where the editor tells which row of its options table is selected (-1 for none; rows
    /// below the watermark count are watermark rows), and how its colour-well cells take a
    /// colour. Until the editor provides them, no watermark counts as selected.
    void setSelectedOptionsRowProvider(std::function<qint64()> provider);
    void setCellColorSetter(std::function<void(qint64 row, const QColor &color)> setter);
    /// Where the editor tells whether its sidebar is shown (none: no title change).
    void setSidebarShownProvider(std::function<std::optional<bool>()> provider);

    std::shared_ptr<KVWatermark> selectedTextWatermark() override;
    void setSelectedCellColor(const QColor &color) override;

    KVFontPanels &fontPanels() { return *m_fontPanels; }

private:
    bool isEditorScreenShown() const;
    /// The watermark of the selected options row, whatever its kind; null for none.
    std::shared_ptr<KVWatermark> selectedWatermark() const;
    qint64 selectedOptionsRow() const;
    void registerOwnCommands();
    void editSelectedText(const std::function<void(KVWatermark &)> &edit);

    AppDelegate &m_delegate;
    platform::UserDefaults &m_defaults;
    const platform::FontRegistry &m_fonts;
    QHash<KVMenuCommand, std::function<void()>> m_performers;
    std::function<qint64()> m_selectedOptionsRow;
    std::function<void(qint64, const QColor &)> m_cellColorSetter;
    std::function<std::optional<bool>()> m_sidebarShown;
    std::unique_ptr<KVFontPanels> m_fontPanels;
};
