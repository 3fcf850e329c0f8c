#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

/// What the options table needs of the preview beside it when the selected row changes: the
/// canvas's graphics (in reverse order of the watermark rows), its rotation control and the font
/// panel. The editor screen provides it; without one, selecting rows touches nothing else.
class KVOptionsSelectionLink
{
public:
    virtual ~KVOptionsSelectionLink() = default;

    /// How many graphics the canvas shows.
    virtual qint64 graphicCount() const = 0;
    /// Selects the graphic alone, or clears the selection for none, and redraws the canvas.
    virtual void selectGraphic(std::optional<qint64> index) = 0;
    /// True while the canvas shows no photo.
    virtual bool isBackgroundImageMissing() const = 0;
    /// Shows the rotation control at the angle (degrees) and redraws it.
    virtual void showRotationControl(double angle) = 0;
    virtual void hideRotationControl() = 0;
    virtual bool isFontPanelVisible() const { return false; }
    /// Shows the font in the font panel; a font that cannot be made is ignored.
    virtual void setPanelFont(const QString &postScriptName, double size)
    {
        Q_UNUSED(postScriptName);
        Q_UNUSED(size);
    }
};
