/*
 * Passes the rotation control's events on: a new angle goes to the canvas's updateRotationAngle,
 * and a press beside the handle hides the control. Both pointers are QPointers, so once either
 * widget is gone these calls do nothing.
 */
#include "editor/KVRotationControlAnswers.h"

#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlView.h"

KVRotationControlAnswers::KVRotationControlAnswers(KVRotationControlView *control, KVPreviewView *canvas)
    : m_control(control)
    , m_canvas(canvas)
{ }

void KVRotationControlAnswers::hideRotationControlIfNeeded()
{
    if (m_control && !m_control->isHidden())
        m_control->hide();
}

void KVRotationControlAnswers::userDidClickOutsideRotationControl(KVRotationControlView *)
{
    if (m_control)
        m_control->hide();
}

void KVRotationControlAnswers::rotationAngleDidChange(KVRotationControlView *control)
{
    if (m_canvas && control)
        m_canvas->updateRotationAngle(control->rotationAngle());
}
