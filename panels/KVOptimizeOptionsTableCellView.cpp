/*
 * Builds the optimise panel: a 1-to-5 slider with minimum, optimal and maximum captions beneath it
 * and a dimmed hint. The panel loads the slider from the shared optimise settings with its signals
 * blocked. A level the user picks is written back and announced. The slider's position is the
 * level's raw value in both directions.
 */
#include "panels/KVOptimizeOptionsTableCellView.h"

#include "controls/KVSlider.h"
#include "model/Localizer.h"
#include "panels/KVOptionsHost.h"

#include <QLabel>
#include <QSignalBlocker>

KVOptimizeOptionsTableCellView::KVOptimizeOptionsTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVSettingsCellView(host, parent)
    , m_lblTitle(makeTitleLabel(QStringLiteral("lblTitle")))
    , m_sliderOptimizeLevel(new KVSlider(this))
{
    const int left = panelLeft + margin;
    const int width = panelWidth - 2 * margin;
    m_sliderOptimizeLevel->setObjectName(QStringLiteral("sliderOptimizeLevel"));
    m_sliderOptimizeLevel->setGeometry(left, headerHeight + 8, width, 22);
    // Single and page steps of one with a tick at each value make every slider position a level.
    m_sliderOptimizeLevel->setRange(1, 5);
    m_sliderOptimizeLevel->setSingleStep(1);
    m_sliderOptimizeLevel->setPageStep(1);
    m_sliderOptimizeLevel->setTickPosition(QSlider::TicksBelow);
    m_sliderOptimizeLevel->setTickInterval(1);
    m_sliderOptimizeLevel->setTrack(KVSlider::Track::optimizeLevel);
    m_sliderOptimizeLevel->setDelegate(this);

    const int captionTop = headerHeight + 32;
    // The captions split the width into three equal columns; integer division can leave up to 2 px
    // unused on the right.
    const int third = width / 3;
    m_lblMinLevel = makeLabel(QStringLiteral("lblMinLevel"), QRect(left, captionTop, third, 14), 10);
    m_lblOptLevel = makeLabel(QStringLiteral("lblOptLevel"), QRect(left + third, captionTop, third, 14), 10);
    m_lblOptLevel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_lblMaxLevel =
        makeLabel(QStringLiteral("lblMaxLevel"), QRect(left + 2 * third, captionTop, third, 14), 10);
    m_lblMaxLevel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblHint = makeLabel(QStringLiteral("lblHint"), QRect(left, captionTop + 20, width, 32), 10);
    m_lblHint->setWordWrap(true);
    m_lblHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette hintPalette = m_lblHint->palette();
    hintPalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.55));
    m_lblHint->setPalette(hintPalette);

    m_lblTitle->setText(text("optimize"));
    m_sliderOptimizeLevel->setToolTip(text("sliderOptimizationLevel.toolTip"));
    m_lblMinLevel->setText(text("optimize.level.min"));
    m_lblOptLevel->setText(text("optimize.level.opt"));
    m_lblMaxLevel->setText(text("optimize.level.max"));
    m_lblHint->setText(text("optimize.note"));
    // Loaded before the connection exists, so the initial value is not treated as a user move.
    updateSettings();
    connect(m_sliderOptimizeLevel, &KVSlider::userValueChanged, this, [this] { optimizeLevelDidChange(); });
}

void KVOptimizeOptionsTableCellView::optimizeLevelDidChange()
{
    const int value = m_sliderOptimizeLevel->value();
    const auto level = fromRawValue<KVOptimizeSettings::KVOptimizationLevel>(value);
    // A slider value with no matching level is ignored.
    if (!level)
        return;
    KVOptimizeSettings &settings = host().settings().optimizeSettings;
    if (settings.optimizeLevel == *level)
        return;
    settings.optimizeLevel = *level;
    notifyBulkSettingsChanged();
}

void KVOptimizeOptionsTableCellView::updateSettings()
{
    // Blocked so that setting the stored level does not reach optimizeLevelDidChange and store it
    // again.
    const QSignalBlocker blocker(m_sliderOptimizeLevel);
    m_sliderOptimizeLevel->setValue(int(rawValue(host().settings().optimizeSettings.optimizeLevel)));
}
