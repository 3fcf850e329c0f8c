/*
 * Builds and drives the preset-name dialog. `prepareForNewName` or `prepareForRename` sets the
 * mode, title, field and OK state, and `runModal` then shows it and returns `m_modalResponse`.
 * Every way out goes through `finish`, which records the response before closing: OK, Cancel,
 * Escape and the close box alike. OK trims the name and asks before overwriting an existing
 * preset. It then either renames the current preset or saves a new one in the store.
 */
#include "app/KVPresetWindowController.h"

#include "app/Alerts.h"
#include "app/KVNumbrelEvent.h"
#include "app/KVUserInputBlock.h"
#include "controls/KVControlStyle.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVTextField.h"
#include "model/KVPresetStore.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "panels/KVTextFormatter.h"
#include "platform/StringFormat.h"
#include "platform/UsageStatistics.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QColor grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

KVPresetWindowController::KVPresetWindowController(
    KVPresetStore &store, platform::UserDefaults &defaults, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_defaults(defaults)
{
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, grey(41));
    setPalette(palette);
    setAutoFillBackground(true);

    m_textFieldPresetName = new KVTextField(this);
    m_textFieldPresetName->setFillColor(grey(37));
    m_textFieldPresetName->setStrokeColor(grey(63));
    // The base colour matches the field's fill, so the field reads as one grey box with a dim
    // placeholder.
    QPalette fieldPalette = m_textFieldPresetName->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, QColor(101, 103, 103));
    fieldPalette.setColor(QPalette::Base, grey(37));
    m_textFieldPresetName->setPalette(fieldPalette);
    m_textFieldPresetName->setPlaceholderText(text("presetWindow.textFieldPresetName.placeholder"));
    m_textFieldPresetName->setFont(KVControlStyle::systemFont(13));
    m_formatter = new KVTextFormatter(this);
    // The formatter holds the name to `maximumNameLength` (200) characters while typing.
    m_formatter->setMaxLength(maximumNameLength);
    m_textFieldPresetName->setFormatter(m_formatter);
    m_textFieldPresetName->setMinimumSize(300, 24);
    // Each edit re-decides OK, so it is off while the field is blank or only white space.
    connect(m_textFieldPresetName, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });

    // OK takes Return through the dialog's default button (and does nothing while disabled);
    // Escape and the title bar's close button cancel through reject().
    m_btnCancel = new KVGalleryButton(text("button-cancel"), this);
    m_btnCancel->setIsPrimary(false);
    // Without auto-default, Cancel never takes Return when it has focus; Return always goes to OK.
    m_btnCancel->setAutoDefault(false);
    m_btnOK = new KVGalleryButton(text("button-ok"), this);
    m_btnOK->setIsPrimary(true);
    m_btnOK->setDefault(true);
    for (KVGalleryButton *button : {m_btnCancel, m_btnOK})
        button->setMinimumWidth(90);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOKAction(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancelAction(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(m_textFieldPresetName);
    layout->addLayout(buttons);
}

KVPresetWindowController::~KVPresetWindowController() = default;

void KVPresetWindowController::prepareForNewName()
{
    setWindowTitle(text("presetWindow.title.saveAs"));
    m_isRenameInProgress = false;
    m_textFieldPresetName->setText(QString());
    m_btnOK->setEnabled(false);
    // Reset because the window is reused; otherwise a run could report the previous run's answer.
    m_modalResponse = 0;
}

void KVPresetWindowController::prepareForRename(const QString &currentTitle)
{
    setWindowTitle(text("presetWindow.title.rename"));
    m_isRenameInProgress = true;
    m_textFieldPresetName->setText(currentTitle);
    // A blank current title starts with OK off, just as a new name does.
    m_btnOK->setEnabled(!currentTitle.trimmed().isEmpty());
    m_modalResponse = 0;
}

int KVPresetWindowController::runModal()
{
    m_textFieldPresetName->setFocus();
    // Selecting the whole text lets typing replace the name at once.
    m_textFieldPresetName->selectAll();
    // Keys typed before the sheet is shown were meant for what was there before it.
    KVUserInputBlock::discardPendingInput();
    // The answer is read from `m_modalResponse` rather than from `exec`, since `finish` sets it on
    // every exit.
    exec();
    return m_modalResponse;
}

void KVPresetWindowController::controlTextDidChange()
{
    m_btnOK->setEnabled(!m_textFieldPresetName->text().trimmed().isEmpty());
}

void KVPresetWindowController::btnOKAction()
{
    // The settings to store come from the editor; without it nothing can be stored.
    if (!m_store.hasEditor()) {
        finish(abortedResponse);
        return;
    }
    const QString name = m_textFieldPresetName->text().trimmed();
    // Guards direct calls of this public method while OK is disabled.
    if (!m_btnOK->isEnabled() || name.isEmpty())
        return;
    // The lookup uses the trimmed name, so "Web " finds an existing "Web" preset.
    const bool exists = m_store.presetsDictionary().contains(KVPresetStore::keyForTitle(name));
    if (exists) {
        const QString title = platform::formatString(text("alert.presetAlreadyExists.title"), {name});
        const int response =
            runSuppressibleQuestion(m_defaults, rawValue(KVUserDefaultsKeys::dontAskAgainReplacePreset),
                title, text("alert.presetAlreadyExists.info"), KVAlertStyle::warning, text("button-yes"),
                text("button-no"), text("button-dont-ask"));
        // Any answer other than the first button leaves the dialog open.
        if (response != KVModalResponse::firstButton)
            return; // the sheet stays open with the name as typed
    }
    bool stored = false;
    if (m_isRenameInProgress) {
        stored = m_store.renameCurrentPreset(name);
    } else {
        // Replacing a preset creates none.
        if (!exists)
            platform::UsageStatistics::sendEvent(rawValue(KVNumbrelEvent::createPreset), QString());
        stored = m_store.savePresetWithTitle(name);
    }
    // A preset that could not be written keeps its edited mark; the caller is told it was not stored.
    finish(stored ? 1 : 0);
}

void KVPresetWindowController::btnCancelAction()
{
    finish(0);
}

// Records the response before `done` ends the loop, so `runModal` sees it.
void KVPresetWindowController::finish(int response)
{
    m_modalResponse = response;
    done(response);
}

// Routes closing through `finish` so the recorded answer is 0, as with Cancel.
void KVPresetWindowController::reject()
{
    // Escape and the title bar's close button cancel.
    finish(0);
}
