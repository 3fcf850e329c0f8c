#pragma once

#include <QPointer>
#include <QWidget>

class KVAnimationView;
class KVProgressIndicator;
class KVSplitView;
class QLabel;
class QPushButton;

/// The screen the main window shows while a batch runs: a conveyor animation, the title, a line
/// that counts the photos done out of all, a progress bar and a Cancel button that stops the
/// batch. The window prepares it for each batch (`prepareForUse`), the batch reports each photo
/// (`updateProgress`), and Cancel is announced (`cancelRequested`) to whoever runs the batch.
class KVProcessingViewController : public QWidget
{
    Q_OBJECT
public:
    /// The conveyor animation among the application's resources.
    static QString conveyorAnimationPath() { return QStringLiteral(":/animations/kv-processing@2x.gif"); }
    /// The time each frame of the conveyor shows, in seconds.
    static constexpr double conveyorFrameTime = 0.03;

    explicit KVProcessingViewController(QWidget *parent = nullptr);

    KVSplitView *splitView() const { return m_splitView; }
    QLabel *lblInfo() const { return m_lblInfo; }
    QLabel *lblProcessing() const { return m_lblProcessing; }
    KVProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    KVAnimationView *animatedConveyorView() const { return m_animatedConveyorView; }
    QPushButton *btnCancel() const { return m_btnCancel; }

    /// (Re)loads the conveyor animation from `path`; a missing or unreadable file leaves the
    /// conveyor empty and the rest of the screen working.
    void updateAnimation(const QString &path = conveyorAnimationPath());
    /// Resets the screen for a new batch of `total` photos: zero of them, an all but empty bar, and
    /// the conveyor running.
    void prepareForUse(qint64 total);
    /// Shows that `done` of `total` photos are finished.
    void updateProgress(qint64 done, qint64 total);
    /// Shows that the batch is stopping: the title says so and Cancel is off, until the screen is
    /// prepared for the next batch.
    void showStopping();

    /// The progress line: the localised "progressFormat" with the two numbers.
    static QString progressText(qint64 done, qint64 total);

Q_SIGNALS:
    /// The user pressed Cancel.
    void cancelRequested();

private:
    KVSplitView *m_splitView = nullptr;
    QLabel *m_lblInfo = nullptr;
    QLabel *m_lblProcessing = nullptr;
    KVProgressIndicator *m_progressIndicator = nullptr;
    KVAnimationView *m_animatedConveyorView = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
