#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

/// Shows one picture, optionally clipped to a mask rectangle in its own coordinates.
class KVThumbnailImageView : public QWidget
{
    Q_OBJECT
public:
    explicit KVThumbnailImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    /// Only this part of the picture shows; none shows all of it.
    std::optional<QRect> maskRect() const { return m_mask; }
    void setMaskRect(std::optional<QRect> mask);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    std::optional<QRect> m_mask;
};

/// One item of the thumbnail strip: a picture in a 45 x 30 image view centred in its cell,
/// whose edge facing the selected neighbour can be trimmed by 2 points so that the selection
/// frame shows in the gap. Mouse events and drops pass through to the strip.
class KVThumbnailViewController : public QWidget
{
    Q_OBJECT
public:
    explicit KVThumbnailViewController(QWidget *parent = nullptr);

    KVThumbnailImageView *imageView() const { return m_imageView; }

    /// Trims the trailing (right) edge. Every assignment lays a new mask sized from the item's
    /// frame at that moment; false removes any mask, whichever flag laid it.
    bool hidesTrailingEdge() const { return m_hidesTrailingEdge; }
    void setHidesTrailingEdge(bool hides);
    /// Trims the leading (left) edge; otherwise as above.
    bool hidesLeadingEdge() const { return m_hidesLeadingEdge; }
    void setHidesLeadingEdge(bool hides);

    /// The photo path the item shows now; empty when none.
    QString representedPath() const { return m_representedPath; }
    void setRepresentedPath(const QString &path) { m_representedPath = path; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyEdgeMask(bool hides, int x);

    KVThumbnailImageView *m_imageView;
    bool m_hidesTrailingEdge = false;
    bool m_hidesLeadingEdge = false;
    QString m_representedPath;
};
