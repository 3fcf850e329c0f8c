#pragma once

#include <QColor>
#include <QWidget>

/// The plain area (grey 41) that the editor's thumbnail strip lies on.
class KVThumbnailPreviewArea : public QWidget
{
    Q_OBJECT
public:
    explicit KVThumbnailPreviewArea(QWidget *parent = nullptr);
    static QColor color() { return QColor(41, 41, 41); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
