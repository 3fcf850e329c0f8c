#pragma once

#include <QWidget>

class KVGalleryButton;
class QLabel;

/// The panel the preview shows in place of a photo that cannot be shown (its file is gone, it
/// cannot be read, or it would be too large): an icon, a title, an explanation (with the full path
/// as its tooltip) and, when the photo can be taken off the list, a button that does so.
/// Main thread.
class KVMissingImagePanel : public QWidget
{
    Q_OBJECT
public:
    explicit KVMissingImagePanel(QWidget *parent = nullptr);

    QLabel *imageViewMissingOrInvalidImage() const { return m_icon; }
    QLabel *missingOrInvalidImageViewTitle() const { return m_title; }
    QLabel *missingOrInvalidImageViewInfo() const { return m_info; }
    KVGalleryButton *btnDeleteAtMissingOrInvalidImageView() const { return m_btnDelete; }

    /// Fills the texts; the button shows only with `showsDeleteButton`.
    void show(const QString &title, const QString &info, const QString &infoToolTip, bool showsDeleteButton);
    using QWidget::show;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_info;
    KVGalleryButton *m_btnDelete;
};
