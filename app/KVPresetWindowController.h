#pragma once

#include <QDialog>

class KVGalleryButton;
class KVPresetStore;
class KVTextField;
class KVTextFormatter;

namespace platform {
class UserDefaults;
}

/// The small window that asks for a preset's name, in two modes: a new name (Save As: the
/// current settings become a new preset, or replace the one of that name after a question) and
/// rename (the current preset is stored again under another name and the old entry goes).
///
/// The name is trimmed of white space and line breaks; OK is enabled only while it is not blank,
/// and the field refuses more than 200 characters. A name equal to the localised default name
/// stands for the default preset. The window runs application-modal and ends with `modalResponse`:
/// 1 when a preset was stored, 0 when cancelled or closed, and `abortedResponse` when OK found no
/// editor to take the settings from (nothing is stored then). The application keeps one and
/// reuses it; each opening prepares it again. Main thread.
class KVPresetWindowController : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maximumNameLength = 200;
    static constexpr int abortedResponse = -1001;

    KVPresetWindowController(
        KVPresetStore &store, platform::UserDefaults &defaults, QWidget *parent = nullptr);
    ~KVPresetWindowController() override;

    KVTextField *textFieldPresetName() const { return m_textFieldPresetName; }
    KVGalleryButton *btnOK() const { return m_btnOK; }
    KVGalleryButton *btnCancel() const { return m_btnCancel; }
    bool isRenameInProgress() const { return m_isRenameInProgress; }
    int modalResponse() const { return m_modalResponse; }

    /// Readies the window for a new name: "presetWindow.title.saveAs", an empty field, OK off.
    void prepareForNewName();
    /// Readies the window for renaming the preset shown as `currentTitle`: the field holds it and
    /// OK is on.
    void prepareForRename(const QString &currentTitle);

    /// Runs the window modally; the answer is `modalResponse`.
    int runModal();

    void btnOKAction();
    void btnCancelAction();

protected:
    void reject() override;

private:
    void controlTextDidChange();
    void finish(int response);

    KVPresetStore &m_store;
    platform::UserDefaults &m_defaults;
    KVTextField *m_textFieldPresetName = nullptr;
    KVGalleryButton *m_btnOK = nullptr;
    KVGalleryButton *m_btnCancel = nullptr;
    KVTextFormatter *m_formatter = nullptr;
    bool m_isRenameInProgress = false;
    int m_modalResponse = 0;
};
