#pragma once

#include "controls/KVThreePartImageButton.h"

/// The application's main buttons (Start, Cancel, Done, Save Preset, the sheets' OK and Cancel):
/// three-part buttons that load their pieces by name, in the primary (blue) or the secondary (grey)
/// look. The disabled pieces are the primary ones in both looks. A piece whose image is missing
/// keeps what it had.
class KVGalleryButton : public KVThreePartImageButton
{
    Q_OBJECT
public:
    explicit KVGalleryButton(QWidget *parent = nullptr);
    explicit KVGalleryButton(const QString &title, QWidget *parent = nullptr);

    bool isPrimary() const { return m_isPrimary; }
    /// Stores the look and reloads the pieces, also when the value is unchanged.
    void setIsPrimary(bool primary);
    void updateImages();

private:
    bool m_isPrimary = true;
};
