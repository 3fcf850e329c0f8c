/*
 * Provides two open dialogs. The photo dialog is Qt's own non-native dialog in multi-file mode,
 * filtered by patterns built from the extensions whose platform type is allowed. Its `accept`
 * override stores the selection as soon as every selected path exists. The static helpers run each
 * dialog modally over the active window and turn a cancel or an empty selection into nullopt.
 */
#include "app/KVOpenPanel.h"

#include "model/Localizer.h"
#include "platform/FileTypes.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// `QApplication::activeWindow()` is null when no window of the application is active; the dialog
// is then top-level.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

KVOpenPanel::KVOpenPanel(const QStringList &allowedTypes, QWidget *parent)
    : QFileDialog(parent)
{
    // The platform's own dialog cannot take files and folders in one go.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    // With only the type of ".png" allowed, the filter reads "Photos (*.png *.PNG)".
    const QStringList patterns = namePatterns(allowedTypes);
    setNameFilter(QStringLiteral("%1 (%2)").arg(tr("Photos"), patterns.join(QLatin1Char(' '))));
}

QStringList KVOpenPanel::namePatterns(const QStringList &allowedTypes)
{
    // Patterns follow the order of this fixed list, lower case before upper case for each
    // extension.
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("jpe"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("dib"), QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("hif")};
    QStringList patterns;
    for (const QString &extension : extensions) {
        // A throwaway name "a.<extension>" makes the lookup depend on the extension alone; an
        // unknown extension gives no type and is skipped.
        const std::optional<QString> type =
            platform::FileTypes::typeOfFileName(QStringLiteral("a.") + extension);
        if (type && allowedTypes.contains(*type)) {
            patterns << QStringLiteral("*.") + extension;
            // The upper-case form also matches names such as "IMG.JPG" where matching is
            // case-sensitive.
            patterns << QStringLiteral("*.") + extension.toUpper();
        }
    }
    return patterns;
}

void KVOpenPanel::accept()
{
    const QStringList selected = selectedFiles();
    const bool allExist = !selected.isEmpty()
        && std::all_of(
            selected.begin(), selected.end(), [](const QString &path) { return QFileInfo::exists(path); });
    // Closing with `done` skips `QFileDialog::accept`, which in this mode would enter a selected
    // folder instead of accepting it.
    if (allExist) {
        m_chosenItems = selected;
        done(QDialog::Accepted);
        return;
    }
    // An empty or partly missing selection is left to the base dialog's own handling.
    QFileDialog::accept();
}

std::optional<QStringList> KVOpenPanel::chooseItems(const QStringList &allowedTypes)
{
    KVOpenPanel panel(allowedTypes, dialogParent());
    // An acceptance that leaves `chosenItems` empty also counts as cancelled.
    if (panel.exec() != QDialog::Accepted || panel.chosenItems().isEmpty())
        return std::nullopt;
    return panel.chosenItems();
}

std::optional<QString> KVOpenPanel::chooseOutputFolder(const QString &startingFolder)
{
    QFileDialog panel(dialogParent());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(
        QFileDialog::Accept, Localizer::localizedStringForKey(QStringLiteral("savePanel.prompt")));
    // An empty starting folder leaves the dialog in its default directory.
    if (!startingFolder.isEmpty())
        panel.setDirectory(startingFolder);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().first();
}
