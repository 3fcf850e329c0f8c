#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class KVElidedLabel;
class KVSuccessHost;
class KVSplitView;
class KVTaggedTextField;
class QFrame;
class QLabel;
class QPushButton;

/// The screen the main window shows when a batch has finished: how many photos were processed,
/// a result icon, the output folder's name with a link that shows it in the file manager, and
/// Done, which leads back to the editor. Photos that could not be processed are reported in an
/// alert and stay in the list; every other photo leaves it. What it asks of the application goes
/// through its host; without one the screen only shows the result.
class KVSuccessViewController : public QWidget
{
    Q_OBJECT
public:
    explicit KVSuccessViewController(QWidget *parent = nullptr);

    /// The host answers for the application; it must outlive the screen (null: none).
    void setHost(KVSuccessHost *host) { m_host = host; }

    KVSplitView *splitView() const { return m_splitView; }
    QLabel *lblSuccess() const { return m_lblSuccess; }
    QLabel *lblInfo() const { return m_lblInfo; }
    QFrame *horizontalLine() const { return m_horizontalLine; }
    QFrame *box() const { return m_box; }
    QPushButton *btnDone() const { return m_btnDone; }
    /// Offered while the batch ran with unsaved preset changes: saves them as a preset.
    QPushButton *btnSavePreset() const { return m_btnSavePreset; }
    KVTaggedTextField *lblHint() const { return m_lblHint; }
    /// The output folder's name, cut in the middle when the window is too narrow for it.
    KVElidedLabel *lblOutputFolderName() const { return m_lblOutputFolderName; }
    QPushButton *btnShowInFinder() const { return m_btnShowInFinder; }
    QLabel *imageViewResult() const { return m_imageViewResult; }
    std::optional<QString> outputDirectoryPath() const { return m_outputDirectoryPath; }
    /// The name of the icon shown: "successCheckIcon" or "failedCheckIcon".
    QString resultIconName() const { return m_resultIconName; }

    /// Fills the screen for a finished batch of `total` photos of which `failed` failed, written
    /// to `outputDirectoryPath`: leaves only the failed photos in the application's photo list,
    /// then tells the user about them and why each failed. Photos taken in while that alert is
    /// open are listed after them.
    void updateTotalCount(qint64 total, qint64 failed, const QString &outputDirectoryPath);

    /// The icon of the given name from the application's images.
    static QImage resultIcon(const QString &name);

    /// The hint about saving a preset, with the lower-case Save title as a badge.
    void updateHint();
    /// Alt held shows the Save Preset button's alternate title.
    void flagsChanged(Qt::KeyboardModifiers modifiers);
    /// For tests: how Save Preset learns whether Alt is held.
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source)
    {
        m_modifierSource = std::move(source);
    }

public Q_SLOTS:
    void btnDoneAction();
    /// Saves the settings under the current preset's name, or asks for a new name when the
    /// default preset is current or Alt is held. The offer goes once the preset is saved.
    void btnSavePresetAction();
    void btnShowInFinderAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSaveOfferVisible(bool visible);

    KVSuccessHost *m_host = nullptr;

    KVSplitView *m_splitView = nullptr;
    QLabel *m_lblSuccess = nullptr;
    QLabel *m_lblInfo = nullptr;
    QFrame *m_horizontalLine = nullptr;
    QFrame *m_box = nullptr;
    QPushButton *m_btnDone = nullptr;
    QPushButton *m_btnSavePreset = nullptr;
    KVTaggedTextField *m_lblHint = nullptr;
    std::function<Qt::KeyboardModifiers()> m_modifierSource;
    KVElidedLabel *m_lblOutputFolderName = nullptr;
    QPushButton *m_btnShowInFinder = nullptr;
    QLabel *m_imageViewResult = nullptr;
    std::optional<QString> m_outputDirectoryPath;
    QString m_resultIconName;
};
