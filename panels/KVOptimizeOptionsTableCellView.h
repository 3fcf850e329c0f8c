#pragma once

#include "panels/KVSettingsCellView.h"

class QLabel;
class KVSlider;

/// The optimise panel: the optimiser's strength on a five-step slider (1 to 5). A change of level
/// is stored and announced only when it differs from the stored one; it leaves the preview alone.
/// Pressing the slider selects the cell's row before the slider moves.
class KVOptimizeOptionsTableCellView : public KVSettingsCellView
{
    Q_OBJECT
public:
    explicit KVOptimizeOptionsTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

    QLabel *lblTitle() const { return m_lblTitle; }
    KVSlider *sliderOptimizeLevel() const { return m_sliderOptimizeLevel; }
    QLabel *lblMinLevel() const { return m_lblMinLevel; }
    QLabel *lblOptLevel() const { return m_lblOptLevel; }
    QLabel *lblMaxLevel() const { return m_lblMaxLevel; }
    QLabel *lblHint() const { return m_lblHint; }

    /// The slider was moved by the user.
    void optimizeLevelDidChange();
    void updateSettings() override;

private:
    QLabel *m_lblTitle;
    KVSlider *m_sliderOptimizeLevel;
    QLabel *m_lblMinLevel;
    QLabel *m_lblOptLevel;
    QLabel *m_lblMaxLevel;
    QLabel *m_lblHint;
};
