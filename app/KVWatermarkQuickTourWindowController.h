#pragma once

#include "controls/KVImageExtras.h"

#include <QDialog>

#include <optional>

class KVAnimationView;
class QLabel;
class QPushButton;

/// A short lesson in editing a watermark: a looping animation of a watermark being placed on a
/// photo, a title, a hint and a button that dismisses it.
///
/// The application delegate creates it once and runs it modally: the first time the user turns
/// the watermarks on, and whenever the menu asks for it. Each showing plays the animation from its
/// first frame; closing the window, however it closes, stops it and ends the modal run. The frames
/// are held only while the window shows (drawn for two pixels per point they take some 100 MB), and
/// read again from the application's resources at the next showing. Ctrl+Q
/// still quits while it shows: the window closes and `quitRequested` follows. A missing
/// or unreadable animation leaves its area empty and the rest working. Main thread only.
class KVWatermarkQuickTourWindowController : public QDialog
{
    Q_OBJECT
public:
    /// The time each frame of the animation shows, in seconds.
    static constexpr double tutorialFrameTime = 0.03;
    /// The animation among the application's resources drawn for screens of `devicePixelRatio`.
    static QString tutorialAnimationPath(qreal devicePixelRatio);

    /// Loads the animation from `animationPath`, by default the one drawn for the primary screen.
    explicit KVWatermarkQuickTourWindowController(QWidget *parent = nullptr, QString animationPath = {});

    KVAnimationView *animatedView() const { return m_animatedView; }
    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblHint() const { return m_lblHint; }
    QPushButton *btnGotIt() const { return m_btnGotIt; }
    /// The animation; none when there was none to load when the window was made. Its frames are
    /// empty while the window is closed.
    const std::optional<KVImageExtras::AnimationFrames> &tutorialAnimation() const
    {
        return m_tutorialAnimation;
    }

    /// Puts the animation back on its view, from the first frame, when closing took it away.
    void animateTutorialIfNeeded();

Q_SIGNALS:
    /// Ctrl+Q was pressed; emitted once the window has closed and its modal run has ended, so
    /// that the quit's own questions can show.
    void quitRequested();

public Q_SLOTS:
    /// Closes the window.
    void btnGotItAction();

protected:
    /// Every way of closing ends here: the animation is taken off, then the modal run ends.
    void done(int result) override;
    bool event(QEvent *event) override;

private:
    void buildWindow();
    void windowDidLoad(const QString &animationPath);
    void windowWillClose();
    void quitApplication();

    KVAnimationView *m_animatedView = nullptr;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblHint = nullptr;
    QPushButton *m_btnGotIt = nullptr;
    QString m_animationPath;
    std::optional<KVImageExtras::AnimationFrames> m_tutorialAnimation;
};
