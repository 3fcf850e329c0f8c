/*
 * Runs a fixed-size modal dialog and decides how long the animation's frames are held. The frames
 * load in the constructor and go to the view when the window activates. done() takes them off the
 * view and empties them on every close. The next activation reads them again from the stored path.
 * Ctrl+Q closes the dialog, then emits quitRequested from a zero-delay timer.
 */
#include "app/KVWatermarkQuickTourWindowController.h"

#include "app/KVSecondaryWindowStyle.h"
#include "controls/KVAnimationView.h"
#include "controls/KVGalleryButton.h"
#include "model/Localizer.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace Style = KVSecondaryWindowStyle;

/// The animation's area, in points (its artwork is drawn at this size and at twice it).
constexpr QSize animationSize(320, 200);

} // namespace

// Any ratio above 1, such as 1.25 or 2, gets the double-size artwork; exactly 1 gets the plain
// one.
QString KVWatermarkQuickTourWindowController::tutorialAnimationPath(qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0 ? QStringLiteral(":/animations/editWatermarkTour@2x.gif")
                                  : QStringLiteral(":/animations/editWatermarkTour.gif");
}

KVWatermarkQuickTourWindowController::KVWatermarkQuickTourWindowController(
    QWidget *parent, QString animationPath)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("watermarkQuickTourWindow"));
    // An empty path means the artwork for the application's device pixel ratio.
    if (animationPath.isEmpty())
        animationPath = tutorialAnimationPath(qApp->devicePixelRatio());
    // The widgets must exist before windowDidLoad fills in their texts and the animation.
    buildWindow();
    windowDidLoad(animationPath);
}

void KVWatermarkQuickTourWindowController::buildWindow()
{
    Style::useLightPalette(this, Qt::white);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(10);
    m_animatedView = new KVAnimationView(this);
    m_animatedView->setObjectName(QStringLiteral("animatedView"));
    m_animatedView->setFixedSize(animationSize);
    column->addWidget(m_animatedView, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_lblTitle->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    m_lblTitle->setFont(titleFont);
    m_lblTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_lblTitle);
    m_lblHint = new QLabel(this);
    m_lblHint->setObjectName(QStringLiteral("lblHint"));
    m_lblHint->setWordWrap(true);
    column->addWidget(m_lblHint);
    column->addSpacing(12);
    auto *gotIt = new KVGalleryButton(this);
    gotIt->setIsPrimary(true);
    m_btnGotIt = gotIt;
    m_btnGotIt->setObjectName(QStringLiteral("btnGotIt"));
    m_btnGotIt->setDefault(true);
    m_btnGotIt->setMinimumWidth(120);
    column->addWidget(m_btnGotIt, 0, Qt::AlignHCenter);
    // The 320-point animation, the two 32-point side margins (64) and 40 more make 424 points.
    setFixedWidth(animationSize.width() + 64 + 40);
    // The layout then holds the window at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnGotIt, &QPushButton::clicked, this, &KVWatermarkQuickTourWindowController::btnGotItAction);
    // The menu bar waits while the tour shows; its quit shortcut still works.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &KVWatermarkQuickTourWindowController::quitApplication);
}

void KVWatermarkQuickTourWindowController::windowDidLoad(const QString &animationPath)
{
    m_animationPath = animationPath;
    // An animation without frames leaves the optional unset, and animateTutorialIfNeeded then
    // never plays anything for this window.
    KVImageExtras::AnimationFrames animation =
        KVImageExtras::animationAtPath(animationPath, tutorialFrameTime);
    if (!animation.frames.isEmpty())
        m_tutorialAnimation = std::move(animation);

    const QString title = Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.title"));
    setWindowTitle(title);
    // Plain text, so a translated title is shown literally and never read as markup.
    m_lblTitle->setTextFormat(Qt::PlainText);
    m_lblTitle->setText(title);
    Style::setStyledText(m_lblHint,
        Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.hint")), 13,
        Style::auxiliaryTextColor());
    m_btnGotIt->setText(Localizer::localizedStringForKey(QStringLiteral("watermarkQuickTour.btnTitle")));
}

void KVWatermarkQuickTourWindowController::animateTutorialIfNeeded()
{
    // There is nothing to play without an animation. When the view still holds one, a repeated
    // activation while the window is open must not restart it.
    if (!m_tutorialAnimation || m_animatedView->hasAnimation())
        return;
    // windowWillClose emptied the frames, so they are read again with the same path and frame
    // time.
    if (m_tutorialAnimation->frames.isEmpty())
        *m_tutorialAnimation = KVImageExtras::animationAtPath(m_animationPath, tutorialFrameTime);
    m_animatedView->setAnimation(*m_tutorialAnimation);
}

void KVWatermarkQuickTourWindowController::btnGotItAction()
{
    close();
}

void KVWatermarkQuickTourWindowController::windowWillClose()
{
    if (m_animatedView->hasAnimation())
        m_animatedView->setAnimation({});
    // The optional stays engaged with empty frames, which tells the next activation to reload
    // rather than treat the animation as missing.
    if (m_tutorialAnimation)
        m_tutorialAnimation->frames.clear();
}

void KVWatermarkQuickTourWindowController::done(int result)
{
    // The frames are released before QDialog::done ends the modal run.
    windowWillClose();
    QDialog::done(result);
}

bool KVWatermarkQuickTourWindowController::event(QEvent *event)
{
    // WindowActivate comes with each showing and also when focus returns from another window;
    // animateTutorialIfNeeded's check keeps the second case from restarting playback.
    if (event->type() == QEvent::WindowActivate)
        animateTutorialIfNeeded();
    return QDialog::event(event);
}

void KVWatermarkQuickTourWindowController::quitApplication()
{
    // Closing reaches done(), which stops the animation and ends the modal run.
    close();
    // Once the modal run has ended, so that the quit's own questions can show.
    QTimer::singleShot(0, this, &KVWatermarkQuickTourWindowController::quitRequested);
}
