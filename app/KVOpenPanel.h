#pragma once

#include <QFileDialog>

#include <optional>

/// The application's open dialogs: one that picks photos and folders together (for adding photos)
/// and one that picks a folder (for a batch's output).
class KVOpenPanel : public QFileDialog
{
    Q_OBJECT
public:
    /// A dialog for several files and folders at once; files are offered when their extension
    /// belongs to one of `allowedTypes` (type identifiers).
    explicit KVOpenPanel(const QStringList &allowedTypes, QWidget *parent = nullptr);

    /// The chosen files and folders, in the dialog's order; none when cancelled.
    static std::optional<QStringList> chooseItems(const QStringList &allowedTypes);

    /// Asks for a folder, starting in `startingFolder` (when it is set), with the prompt of the
    /// batch start; folders may be created in the dialog. None when cancelled.
    static std::optional<QString> chooseOutputFolder(const QString &startingFolder);

    /// The name patterns ("*.jpg" ...) of the files of the given types.
    static QStringList namePatterns(const QStringList &allowedTypes);

    QStringList chosenItems() const { return m_chosenItems; }

public Q_SLOTS:
    /// Open with folders selected takes the folders (double-clicking a folder still opens it).
    void accept() override;

private:
    QStringList m_chosenItems;
};
