/*
 * Fixes the strip's height and keeps its shadow child pinned along the top edge at the strip's
 * full width.
 */
#include "app/KVTitlebarAccessoryViewController.h"

#include "app/KVTitleBarShadowView.h"

KVTitlebarAccessoryViewController::KVTitlebarAccessoryViewController(QWidget *parent)
    : QWidget(parent)
    , m_shadowView(new KVTitleBarShadowView(this))
{
    setObjectName(QStringLiteral("titlebarAccessory"));
    m_shadowView->setObjectName(QStringLiteral("titleBarShadowView"));
    setFixedHeight(stripHeight);
    m_shadowView->setGeometry(0, 0, width(), shadowHeight);
}

void KVTitlebarAccessoryViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shadow has no layout, so it does not follow the parent's width unless it is set again
    // here.
    m_shadowView->setGeometry(0, 0, width(), shadowHeight);
}
