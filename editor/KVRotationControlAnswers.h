#pragma once

#include "editor/KVRotationControlDelegate.h"

#include <QPointer>

class KVPreviewView;
class KVRotationControlView;

/// The editor's answers to the rotation control, with which the user turns a script watermark: a
/// new angle turns the canvas's selected script watermark; a press beside the handle puts the
/// control away. Make it the control's delegate; it holds the control and the canvas by
/// non-owning pointers, so either may go first. Main thread.
class KVRotationControlAnswers : public KVRotationControlDelegate
{
public:
    KVRotationControlAnswers(KVRotationControlView *control, KVPreviewView *canvas);

    /// Hides the control when it is shown (a preset change or the watermark switch).
    void hideRotationControlIfNeeded();

    void userDidClickOutsideRotationControl(KVRotationControlView *control) override;
    void rotationAngleDidChange(KVRotationControlView *control) override;

private:
    QPointer<KVRotationControlView> m_control;
    QPointer<KVPreviewView> m_canvas;
};
