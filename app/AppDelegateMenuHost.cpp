/*
 * Gives the main menu and the font panels their commands and their state. Commands live in a hash
 * from command to performer. The constructor fills it with the delegate's own commands and
 * installs providers that ask the editor screen on every call. A watermark is chosen in this
 * order: first the one edited in place, if it is in the settings' list, then the watermark of the
 * selected options row. Text commands and the colour cell act on it only when it is a text
 * watermark and no batch runs.
 */
#include "app/AppDelegateMenuHost.h"

#include "app/AppDelegate.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVPreferenceCommands.h"
#include "app/KVTextCommands.h"
#include "editor/KVPreviewView.h"
#include "model/KVUserDefaultsKeys.h"
#include "platform/UsageStatistics.h"
#include "platform/UserDefaults.h"

// m_fontPanels is declared last, so it is built after the hash and the providers exist; the
// commands are registered before the editor providers.
AppDelegateMenuHost::AppDelegateMenuHost(
    AppDelegate &delegate, platform::UserDefaults &defaults, const platform::FontRegistry &fonts)
    : m_delegate(delegate)
    , m_defaults(defaults)
    , m_fonts(fonts)
    , m_fontPanels(std::make_unique<KVFontPanels>(*this, delegate.mainEditorController(), fonts))
{
    registerOwnCommands();
    answerFromTheEditor();
}

void AppDelegateMenuHost::answerFromTheEditor()
{
    // The lambdas hold the delegate, not this, and look up mainEditorVC() on every call; with no
    // editor they answer -1, none or null.
    AppDelegate &delegate = m_delegate;
    m_selectedOptionsRow = [&delegate]() -> qint64 {
        const KVMainEditorViewController *editor = delegate.mainEditorVC();
        return editor ? editor->selectedOptionsRow() : -1;
    };
    m_sidebarShown = [&delegate]() -> std::optional<bool> {
        const KVMainEditorViewController *editor = delegate.mainEditorVC();
        return editor ? std::optional<bool>(editor->isSidebarShown()) : std::nullopt;
    };
    m_cellColorSetter = [&delegate](qint64 row, const QColor &color) {
        if (KVMainEditorViewController *editor = delegate.mainEditorVC())
            editor->setWatermarkCellColor(row, color);
    };
    m_editedWatermark = [&delegate]() -> std::shared_ptr<KVWatermark> {
        const KVMainEditorViewController *editor = delegate.mainEditorVC();
        return editor && editor->previewView() ? editor->previewView()->editedWatermark() : nullptr;
    };
    // Toggle Sidebar is registered here because it acts on the editor screen.
    setCommandPerformer(KVMenuCommand::toggleSidebar, [&delegate] {
        if (KVMainEditorViewController *editor = delegate.mainEditorVC())
            editor->toggleSidebar();
    });
}

void AppDelegateMenuHost::registerOwnCommands()
{
    using C = KVMenuCommand;
    AppDelegate &delegate = m_delegate;
    setCommandPerformer(C::toggleSendStatistics, [this] {
        KVPreferenceCommands::toggleSendStatistics(m_defaults, platform::UsageStatistics::shared());
    });
    setCommandPerformer(
        C::resetAllDialogWarnings, [this] { KVPreferenceCommands::resetAllDialogWarnings(m_defaults); });
    setCommandPerformer(C::quit, [&delegate] { delegate.requestQuit(); });
    setCommandPerformer(C::import, [&delegate] { delegate.showOpenPanel(); });
    // The one start command cancels a running batch and starts one otherwise.
    setCommandPerformer(C::start, [&delegate] {
        if (delegate.isProcessing())
            delegate.cancelProcessing();
        else
            delegate.startProcessing();
    });
    setCommandPerformer(C::showInFinder, [&delegate] {
        if (KVMainEditorViewController *editor = delegate.mainEditorVC())
            editor->showSelectedPhotoInFileManager();
    });
    setCommandPerformer(C::deleteSelected, [&delegate] {
        if (KVMainEditorViewController *editor = delegate.mainEditorVC())
            editor->removeFromGallery();
    });
    setCommandPerformer(C::deleteAll, [&delegate] {
        if (KVMainEditorViewController *editor = delegate.mainEditorVC())
            editor->clearGallery();
    });
    setCommandPerformer(C::showFonts, [this] { m_fontPanels->showFontPanel(); });
    setCommandPerformer(C::showColors, [this] { m_fontPanels->showColorPanel(); });
    setCommandPerformer(C::bold, [this] {
        // The second argument of toggleTrait is true for bold and false for italic.
        editSelectedText([this](KVWatermark &w) { KVTextCommands::toggleTrait(w, true, m_fonts); });
    });
    setCommandPerformer(C::italic, [this] {
        editSelectedText([this](KVWatermark &w) { KVTextCommands::toggleTrait(w, false, m_fonts); });
    });
    setCommandPerformer(C::underline,
        [this] { editSelectedText([](KVWatermark &w) { KVTextCommands::toggleUnderline(w); }); });
    setCommandPerformer(C::bigger,
        [this] { editSelectedText([](KVWatermark &w) { KVTextCommands::changeFontSize(w, +1.0); }); });
    setCommandPerformer(C::smaller,
        [this] { editSelectedText([](KVWatermark &w) { KVTextCommands::changeFontSize(w, -1.0); }); });
    // Its item is hidden; the command does nothing.
    setCommandPerformer(C::releaseNotes, [] {});
}

void AppDelegateMenuHost::setCommandPerformer(KVMenuCommand command, std::function<void()> performer)
{
    // Registering a command again replaces its old performer.
    if (performer)
        m_performers.insert(command, std::move(performer));
    else
        m_performers.remove(command);
}

bool AppDelegateMenuHost::providesCommand(KVMenuCommand command) const
{
    return m_performers.contains(command);
}

// For an unknown command the hash gives an empty function, so nothing runs.
void AppDelegateMenuHost::performMenuCommand(KVMenuCommand command)
{
    // A copy: the performer may replace itself (a window made on first use).
    if (const std::function<void()> performer = m_performers.value(command))
        performer();
}

void AppDelegateMenuHost::setSelectedOptionsRowProvider(std::function<qint64()> provider)
{
    m_selectedOptionsRow = std::move(provider);
}

void AppDelegateMenuHost::setCellColorSetter(std::function<void(qint64, const QColor &)> setter)
{
    m_cellColorSetter = std::move(setter);
}

void AppDelegateMenuHost::setSidebarShownProvider(std::function<std::optional<bool>()> provider)
{
    m_sidebarShown = std::move(provider);
}

void AppDelegateMenuHost::setEditedWatermarkProvider(std::function<std::shared_ptr<KVWatermark>()> provider)
{
    m_editedWatermark = std::move(provider);
}

bool AppDelegateMenuHost::isEditorScreenShown() const
{
    const KVMainEditorWindowController *window = m_delegate.mainEditorController();
    // The processing and success screens do not count as the editor screen.
    return window && m_delegate.mainEditorVC() && window->currentViewTag() == KVViewTag::editor;
}

qint64 AppDelegateMenuHost::selectedWatermarkRow() const
{
    // Away from the editor screen there is no selection.
    if (!isEditorScreenShown())
        return -1;
    const KVWatermarkList &watermarks = m_delegate.settings().watermarks;
    if (const std::shared_ptr<KVWatermark> edited = m_editedWatermark ? m_editedWatermark() : nullptr) {
        // An edited watermark that is not in the list falls through to the selected row.
        const qsizetype index = watermarks.indexOf(edited);
        if (index >= 0)
            return index;
    }
    const qint64 row = m_selectedOptionsRow ? m_selectedOptionsRow() : -1;
    // Rows outside the watermarks give -1; for example, with 3 watermarks, row 4 is not a
    // watermark row.
    return row >= 0 && row < watermarks.size() ? row : -1;
}

std::shared_ptr<KVWatermark> AppDelegateMenuHost::selectedWatermark() const
{
    const qint64 row = selectedWatermarkRow();
    // The row is already known to be in range, because selectedWatermarkRow has checked it.
    return row < 0 ? nullptr : m_delegate.settings().watermarks.at(row);
}

std::shared_ptr<KVWatermark> AppDelegateMenuHost::selectedTextWatermark()
{
    std::shared_ptr<KVWatermark> watermark = selectedWatermark();
    // For an image watermark, or while a batch runs, the result is null, so the text commands and
    // the panels do nothing.
    if (!watermark || watermark->type() == KVWatermarkType::image || m_delegate.isProcessing())
        return nullptr;
    return watermark;
}

void AppDelegateMenuHost::setSelectedCellColor(const QColor &color)
{
    if (m_cellColorSetter && selectedTextWatermark())
        m_cellColorSetter(selectedWatermarkRow(), color);
}

void AppDelegateMenuHost::editSelectedText(const std::function<void(KVWatermark &)> &edit)
{
    if (const std::shared_ptr<KVWatermark> watermark = selectedTextWatermark())
        edit(*watermark);
}

KVMenuState AppDelegateMenuHost::menuState()
{
    // The selection is looked up once, and both the pointer below and its lifetime come from this
    // value.
    const std::shared_ptr<KVWatermark> selected = selectedWatermark();
    KVMenuState state;
    state.hasEditor = m_delegate.mainEditorVC() != nullptr;
    state.editorScreenShown = isEditorScreenShown();
    state.isProcessing = m_delegate.isProcessing();
    state.canStartProcessing = m_delegate.canStartProcessing();
    state.hasPhotos = !m_delegate.pathsToProcess().isEmpty();
    state.selectedWatermark = selected.get();
    state.hasUnsavedPresetChanges = m_delegate.hasUnsavedPresetChanges();
    // Only the preset key "default" counts as the default preset.
    state.defaultPresetShown = m_delegate.presetStore().currentPresetKey() == u"default";
    // Without an editor or a provider, sidebarShown keeps its default value.
    if (m_sidebarShown && state.hasEditor)
        state.sidebarShown = m_sidebarShown();
    state.sendStatistics = m_defaults.boolForKey(rawValue(KVUserDefaultsKeys::sendStatistics));
    return state;
}
