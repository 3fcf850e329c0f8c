/*
 * A controller cell holds one image view, laid 2 points below its top and 4 points shorter. Both
 * let mouse events through, and the edge flags clip the image view through its mask rectangle.
 */
#include "gallery/KVThumbnailViewController.h"

#include <QPaintEvent>
#include <QPainter>

KVThumbnailImageView::KVThumbnailImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(false);
}

void KVThumbnailImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void KVThumbnailImageView::setMaskRect(std::optional<QRect> mask)
{
    m_mask = mask;
    update();
}

void KVThumbnailImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    if (m_mask)
        painter.setClipRect(*m_mask);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole image is scaled into the view, clipped to the mask if any.
    painter.drawImage(QRectF(rect()), m_image);
}

KVThumbnailViewController::KVThumbnailViewController(QWidget *parent)
    : QWidget(parent)
    , m_imageView(new KVThumbnailImageView(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(false);
    resize(45, 34);
}

void KVThumbnailViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture is 4 points lower than the cell, centred in it.
    m_imageView->setGeometry(0, 2, width(), std::max(0, height() - 4));
}

void KVThumbnailViewController::applyEdgeMask(bool hides, int x)
{
    // The mask is in image-view coordinates: for a 45 x 34 cell it is 43 x 30, at x 0 trimming the
    // right 2 points, at x 2 the left.
    if (hides)
        m_imageView->setMaskRect(QRect(x, 0, width() - 2, height() - 4));
    else
        m_imageView->setMaskRect(std::nullopt);
}

void KVThumbnailViewController::setHidesTrailingEdge(bool hides)
{
    m_hidesTrailingEdge = hides;
    applyEdgeMask(hides, 0);
}

void KVThumbnailViewController::setHidesLeadingEdge(bool hides)
{
    m_hidesLeadingEdge = hides;
    applyEdgeMask(hides, 2);
}
