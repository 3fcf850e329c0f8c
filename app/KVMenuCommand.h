#pragma once

/// The commands of the main menu. The application delegate performs them; the menu validation
/// decides, by command, which items are enabled, checked and how two of them are titled.
enum class KVMenuCommand {
    // Application menu
    showAbout,
    checkForUpdates,
    toggleSendStatistics,
    resetAllDialogWarnings,
    quit,
    // File
    import,
    saveCurrentPreset,
    saveCurrentPresetAs,
    renameCurrentPreset,
    deleteCurrentPreset,
    start,
    showInFinder,
    deleteSelected,
    deleteAll,
    // Format
    showFonts,
    bold,
    italic,
    underline,
    bigger,
    smaller,
    showColors,
    // View
    toggleSidebar,
    // Help
    showHelp,
    openHomePage,
    welcome,
    watermarkQuickTour,
    releaseNotes,
    sendFeedback,
};
