/*
 * Builds the screen shown when a batch ends and fills it from the results through a KVSuccessHost.
 * updateTotalCount sets the title, the count, the result icon and the output folder, and decides
 * whether the preset save offer shows. It then trims the host's photo list to the failures and
 * raises one alert listing them. Save preset stores under the current preset, or asks for a new
 * name when the default preset is current or Alt is held; an application-wide key filter retitles
 * the button while Alt is down. Done returns to the editor, and the folder link opens the output
 * folder if it still exists.
 */
#include "app/KVSuccessViewController.h"

#include "app/KVDesktopLinks.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVScreenStyle.h"
#include "app/KVSuccessHost.h"
#include "controls/KVButtonCell.h"
#include "controls/KVElidedLabel.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVSplitView.h"
#include "controls/KVTaggedTextField.h"
#include "model/Localizer.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/StringFormat.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The separator grey of the line and the box's border.
const QColor separatorGrey = QColor::fromRgbF(0.2, 0.2, 0.2, 1.0);
// The grey of the hint about saving a preset.
const QColor hintGrey = QColor(137, 137, 137);
// The widest the box with the output folder's name grows.
constexpr int outputFolderBoxMaximumWidth = 560;

QString formatted(const char *key, const QVariantList &arguments)
{
    return platform::formatString(text(key), arguments);
}

// The failed photos listed after the alert's text, each by its name with the reason it failed: at
// most this many, then how many more.
constexpr qsizetype listedFailures = 10;

QString failureList(const QList<KVPhotoOutcome> &failures)
{
    QStringList lines;
    // first() takes at most listedFailures entries: with 14 failures, 10 are named and one more
    // line reports the 4 left.
    for (const KVPhotoOutcome &failure : failures.first(std::min(failures.size(), listedFailures))) {
        const QString name =
            platform::NativePaths::readable(platform::Files::lastPathComponent(failure.sourcePath));
        // A failure without a reason is listed by its name alone.
        lines << (failure.reason.isEmpty() ? name
                                           : formatted("alert.skippedFiles.reason", {name, failure.reason}));
    }
    if (failures.size() > listedFailures)
        lines << formatted("alert.skippedFiles.more", {qint64(failures.size() - listedFailures)});
    // The blank line separates the list from the alert's own text. With no failures the list adds
    // nothing.
    return lines.isEmpty() ? QString() : QStringLiteral("\n\n") + lines.join(u'\n');
}

} // namespace

KVSuccessViewController::KVSuccessViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("successScreen"));
    const KVScreenStyle::ScreenParts parts = KVScreenStyle::layOutScreen(this, 12);
    m_splitView = parts.splitView;
    QWidget *content = parts.content;
    QVBoxLayout *column = parts.column;
    m_imageViewResult = new QLabel(content);
    m_imageViewResult->setAlignment(Qt::AlignCenter);
    column->addWidget(m_imageViewResult);
    m_lblSuccess = KVScreenStyle::makeTitleLabel(content);
    m_lblSuccess->setText(text("success.title"));
    column->addWidget(m_lblSuccess);
    m_lblInfo = KVScreenStyle::makeInfoLabel(content);
    column->addWidget(m_lblInfo);

    m_horizontalLine = new QFrame(content);
    m_horizontalLine->setFixedSize(320, 2);
    m_horizontalLine->setStyleSheet(QStringLiteral("background-color: %1;").arg(separatorGrey.name()));
    column->addWidget(m_horizontalLine, 0, Qt::AlignHCenter);

    m_box = new QFrame(content);
    m_box->setObjectName(QStringLiteral("outputFolderBox"));
    // The object-name selector keeps the border on the box alone, so the label and link inside it
    // get none.
    m_box->setStyleSheet(QStringLiteral("#outputFolderBox { border: 1px solid %1; border-radius: 4px; }")
                             .arg(separatorGrey.name()));
    // The box is as wide as the folder's name, up to a width that keeps the centred column a column
    // and not a band across the window; a longer name is cut to fit.
    m_box->setMaximumWidth(outputFolderBoxMaximumWidth);
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(24, 12, 24, 12);
    m_lblOutputFolderName = KVScreenStyle::makeNameLabel(m_box);
    boxLayout->addWidget(m_lblOutputFolderName);
    auto *showInFinder = new KVButtonWithCursor(text("showInFinder"), m_box);
    showInFinder->setFlat(true);
    showInFinder->setButtonCursor(QCursor(Qt::PointingHandCursor));
    m_btnShowInFinder = showInFinder;
    QFont linkFont = m_btnShowInFinder->font();
    linkFont.setPixelSize(13);
    linkFont.setUnderline(true);
    m_btnShowInFinder->setFont(linkFont);
    m_btnShowInFinder->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; }"));
    connect(m_btnShowInFinder, &QPushButton::clicked, this, &KVSuccessViewController::btnShowInFinderAction);
    boxLayout->addWidget(m_btnShowInFinder, 0, Qt::AlignHCenter);
    column->addWidget(m_box, 0, Qt::AlignHCenter);
    m_lblHint = new KVTaggedTextField(content);
    QPalette hintPalette = m_lblHint->palette();
    hintPalette.setColor(QPalette::WindowText, hintGrey);
    m_lblHint->setPalette(hintPalette);
    m_lblHint->setFixedWidth(360);
    column->addWidget(m_lblHint, 0, Qt::AlignHCenter);
    // updateHint measures the wrapped height at the hint's maximum width, so the fixed width of
    // 360 must be set first.
    updateHint();
    // finishScreen makes the bar with Done. Save preset is added to the same bar after it, so it
    // sits to the right of Done.
    KVGalleryButton *done = KVScreenStyle::finishScreen(parts, text("btnDone.title"));
    done->setIsPrimary(false);
    m_btnDone = done;
    connect(m_btnDone, &QPushButton::clicked, this, &KVSuccessViewController::btnDoneAction);
    KVGalleryButton *savePreset =
        KVScreenStyle::addBarButton(m_btnDone->parentWidget(), text("btnSavePreset.title"));
    savePreset->setIsPrimary(false);
    m_btnSavePreset = savePreset;
    m_btnSavePreset->setToolTip(text("btnSavePreset.toolTip"));
    connect(m_btnSavePreset, &QPushButton::clicked, this, &KVSuccessViewController::btnSavePresetAction);
    // The modifier source reads the keys actually held at the moment it is called, not the last
    // key event seen.
    m_modifierSource = [] { return QGuiApplication::queryKeyboardModifiers(); };
    // Filtering the whole application lets Alt retitle the button whichever widget has the focus.
    qApp->installEventFilter(this);
}

void KVSuccessViewController::updateHint()
{
    const QString word = text("button-save").toLower();
    QString hint = text("success.hint");
    // An empty word would match at index 0 of any hint, so it counts as not found.
    const qsizetype first = word.isEmpty() ? -1 : hint.indexOf(word);
    if (first < 0) {
        m_lblHint->setTaggedText(hint);
    } else {
        // Every occurrence is padded, but only the first is tagged. For example, a word found at
        // index 6 moves to 8 after the two spaces, and the tag starts at 8 with the word's length.
        hint.replace(word, QStringLiteral("  ") + word + QStringLiteral("  "));
        m_lblHint->setTaggedText(hint, {{int(hint.indexOf(word)), int(word.size())}});
    }
    // The hint wraps within its fixed width; every line it takes stays visible.
    m_lblHint->setFixedHeight(m_lblHint->heightForWidth(m_lblHint->maximumWidth()));
}

void KVSuccessViewController::flagsChanged(Qt::KeyboardModifiers modifiers)
{
    // With Alt held, the title shows the alternate wording, because btnSavePresetAction then asks
    // for a new name.
    m_btnSavePreset->setText(
        text(modifiers.testFlag(Qt::AltModifier) ? "btnSavePreset.alternateTitle" : "btnSavePreset.title"));
}

bool KVSuccessViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The Alt bit is set on the key's press and cleared on its release rather than read from the
    // event, so the title follows the Alt key itself. The filter does this only while the screen
    // is visible.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt)
            flagsChanged(event->type() == QEvent::KeyPress ? (key->modifiers() | Qt::AltModifier)
                                                           : (key->modifiers() & ~Qt::AltModifier));
    }
    return QWidget::eventFilter(watched, event);
}

void KVSuccessViewController::setSaveOfferVisible(bool visible)
{
    m_btnSavePreset->setVisible(visible);
    m_lblHint->setVisible(visible);
}

void KVSuccessViewController::btnSavePresetAction()
{
    // Without a host or an editor, nothing is saved and the offer stays.
    if (!m_host || !m_host->hasEditor())
        return;
    // The keys are read when the button is pressed, so what is held decides the path even if the
    // title is stale.
    const bool altHeld = m_modifierSource && m_modifierSource().testFlag(Qt::AltModifier);
    if (altHeld || m_host->isDefaultPresetCurrent()) {
        const int response = m_host->saveCurrentPresetAs();
        // The title goes back to the plain one after the name is asked for, whether or not a
        // preset was stored.
        m_btnSavePreset->setText(text("btnSavePreset.title"));
        // Only 1, a stored preset, hides the offer; 0 leaves it offered.
        if (response == 1)
            setSaveOfferVisible(false);
        return;
    }
    // A preset that could not be written stays offered.
    if (m_host->saveCurrentPreset())
        setSaveOfferVisible(false);
}

QImage KVSuccessViewController::resultIcon(const QString &name)
{
    // The image is marked as double resolution, so it draws at half its pixel size. A missing
    // image stays null and leaves the icon label empty.
    QImage icon(QStringLiteral(":/images/%1@2x.png").arg(name));
    if (!icon.isNull())
        icon.setDevicePixelRatio(2.0);
    return icon;
}

void KVSuccessViewController::updateTotalCount(
    qint64 total, qint64 failed, const QString &outputDirectoryPath)
{
    // An empty batch, with total and failed both 0, counts as all failed and gets the failure
    // title.
    const bool allFailed = failed == total;
    m_lblSuccess->setText(text(allFailed ? "failure.title" : "success.title"));
    // For example, 5 photos with 2 failed show infoFormat with 3, and 5 with 4 failed show the
    // one-image line.
    if (allFailed)
        m_lblInfo->setText(formatted("success.infoFormat", {qint64(0)}));
    else if (total - failed == 1)
        m_lblInfo->setText(text("success.info.oneImageProcessed"));
    else
        m_lblInfo->setText(formatted("success.infoFormat", {total - failed}));
    m_resultIconName = allFailed ? QStringLiteral("failedCheckIcon") : QStringLiteral("successCheckIcon");
    m_imageViewResult->setPixmap(QPixmap::fromImage(resultIcon(m_resultIconName)));
    m_lblOutputFolderName->setText(
        platform::NativePaths::readable(platform::Files::lastPathComponent(outputDirectoryPath)));
    m_outputDirectoryPath = outputDirectoryPath;

    // The offer shows only when something was produced and the host reports unsaved preset
    // changes. Without a host it stays hidden.
    setSaveOfferVisible(!allFailed && m_host && m_host->hasUnsavedPresetChanges());
    if (!m_host)
        return;
    // The list is trimmed before the alert: photos handed over while it is open are taken in
    // after the failures and stay listed.
    m_host->keepOnlyFailedPhotos();
    // One failure gets its own wording, while more put the count in the title. In both cases the
    // text is followed by the list built from the host's failed photos.
    if (failed >= 1) {
        const QString applicationName = KVMainEditorWindowController::applicationName();
        const QString reasons = failureList(m_host->failedPhotos());
        if (failed == 1) {
            m_host->runAlert(text("alert.oneSkippedFile.title"),
                formatted("alert.oneSkippedFile.info", {applicationName}) + reasons, KVAlertStyle::critical);
        } else {
            m_host->runAlert(formatted("alert.skippedFiles.title", {failed}),
                formatted("alert.skippedFiles.info", {applicationName}) + reasons, KVAlertStyle::critical);
        }
    }
}

void KVSuccessViewController::btnDoneAction()
{
    if (m_host)
        m_host->returnToEditor();
}

void KVSuccessViewController::btnShowInFinderAction()
{
    // No folder is known until updateTotalCount has run. A folder removed since then gets an
    // informational alert instead.
    if (!m_outputDirectoryPath)
        return;
    if (platform::Files::fileExists(*m_outputDirectoryPath)) {
        KVDesktopLinks::showInFileManager(*m_outputDirectoryPath);
        return;
    }
    if (m_host)
        m_host->runAlert(text("alert.folderDoesNotExist.title"), text("alert.folderDoesNotExist.info"),
            KVAlertStyle::informational);
}
