/*
 * Builds the processing screen: a conveyor animation, a title, a "done of total" line, a progress
 * bar and a Cancel button that emits `cancelRequested`. The host calls `prepareForUse` when a
 * batch starts, `updateProgress` as photos finish, and `showStopping` once a cancel is under way.
 * The constructor leaves the screen at 0 of 0 with an empty bar.
 */
#include "app/KVProcessingViewController.h"

#include "app/KVScreenStyle.h"
#include "controls/KVAnimationView.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVImageExtras.h"
#include "controls/KVProgressIndicator.h"
#include "controls/KVSplitView.h"
#include "model/Localizer.h"
#include "platform/StringFormat.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The value the bar shows before the first photo is done: all but empty.
constexpr double preparedProgress = 0.0001;

} // namespace

KVProcessingViewController::KVProcessingViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("processingScreen"));
    const KVScreenStyle::ScreenParts parts = KVScreenStyle::layOutScreen(this, 14);
    m_splitView = parts.splitView;
    QWidget *content = parts.content;
    QVBoxLayout *column = parts.column;
    m_animatedConveyorView = new KVAnimationView(content);
    m_animatedConveyorView->setObjectName(QStringLiteral("animatedConveyorView"));
    m_animatedConveyorView->setFixedSize(180, 80);
    column->addWidget(m_animatedConveyorView, 0, Qt::AlignHCenter);
    m_lblProcessing = KVScreenStyle::makeTitleLabel(content);
    column->addWidget(m_lblProcessing);
    m_lblInfo = KVScreenStyle::makeInfoLabel(content);
    column->addWidget(m_lblInfo);
    m_progressIndicator = new KVProgressIndicator(content);
    m_progressIndicator->setFixedSize(320, 4);
    column->addWidget(m_progressIndicator, 0, Qt::AlignHCenter);
    // The screen helper adds the button under the column with the Cancel title; it is then made
    // secondary.
    KVGalleryButton *cancel =
        KVScreenStyle::finishScreen(parts, Localizer::localizedStringForKey(QStringLiteral("button-cancel")));
    cancel->setIsPrimary(false);
    m_btnCancel = cancel;
    connect(m_btnCancel, &QPushButton::clicked, this, &KVProcessingViewController::cancelRequested);

    m_progressIndicator->setDoubleValue(0);
    updateAnimation();
    m_lblProcessing->setText(Localizer::localizedStringForKey(QStringLiteral("lblProcessing")));
    m_lblInfo->setText(progressText(0, 0));
}

QString KVProcessingViewController::progressText(qint64 done, qint64 total)
{
    return platform::formatString(
        Localizer::localizedStringForKey(QStringLiteral("progressFormat")), {done, total});
}

void KVProcessingViewController::updateAnimation(const QString &path)
{
    const KVImageExtras::AnimationFrames animation = KVImageExtras::animationAtPath(path, conveyorFrameTime);
    // A path that yields no frames keeps the animation already shown.
    if (animation.frames.isEmpty())
        return;
    m_animatedConveyorView->setAnimation(animation);
}

void KVProcessingViewController::prepareForUse(qint64 total)
{
    m_lblProcessing->setText(Localizer::localizedStringForKey(QStringLiteral("lblProcessing")));
    m_btnCancel->setEnabled(true);
    m_lblInfo->setText(progressText(0, total));
    // The bar takes percentages, so this is a ten-thousandth of a percent: visibly started but not
    // empty.
    m_progressIndicator->setDoubleValue(preparedProgress);
    m_animatedConveyorView->resume();
}

void KVProcessingViewController::updateProgress(qint64 done, qint64 total)
{
    m_lblInfo->setText(progressText(done, total));
    // With a total of 0 only the text updates, which avoids dividing by zero.
    if (total == 0)
        return;
    // For 3 of 12 photos the bar shows 3 / 12 × 100 = 25.
    m_progressIndicator->setDoubleValue(double(done) / double(total) * 100.0);
}

void KVProcessingViewController::showStopping()
{
    m_lblProcessing->setText(Localizer::localizedStringForKey(QStringLiteral("lblStopping")));
    // Disabled so that Cancel cannot be requested again while the batch winds down;
    // `prepareForUse` enables it again.
    m_btnCancel->setEnabled(false);
}
