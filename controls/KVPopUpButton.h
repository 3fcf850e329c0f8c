#pragma once

#include "controls/DSImagePopUpButton.h"
#include "controls/KVClickHandler.h"

/// The option panels' pop-up: the dark "btnOption" pieces with the arrow in the right cap. It has no
/// disabled pieces of its own, so a disabled pop-up shows the platform's look. A press first tells
/// the click handler, when one is set.
class KVPopUpButton : public DSImagePopUpButton
{
    Q_OBJECT
public:
    explicit KVPopUpButton(QWidget *parent = nullptr);

    KVClickHandler *delegate() const { return m_delegate.get(); }
    void setDelegate(KVClickHandler *delegate) { m_delegate.set(delegate); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    KVClickHandlerLink m_delegate;
};

/// The watermark-type pop-up: its items carry the dark type icons, and the closed button shows the
/// light variant of the chosen item's icon.
class KVPopUpButtonWithAlternateImages : public KVPopUpButton
{
    Q_OBJECT
public:
    explicit KVPopUpButtonWithAlternateImages(QWidget *parent = nullptr);
};
