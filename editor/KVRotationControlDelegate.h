#pragma once

class KVRotationControlView;

/// The owner of the rotation control, told of presses beside the handle and of every new angle.
class KVRotationControlDelegate
{
public:
    virtual ~KVRotationControlDelegate() = default;
    /// A press in the control that missed the handle.
    virtual void userDidClickOutsideRotationControl(KVRotationControlView *control) = 0;
    /// A drag step has set a new `rotationAngle`.
    virtual void rotationAngleDidChange(KVRotationControlView *control) = 0;
};
