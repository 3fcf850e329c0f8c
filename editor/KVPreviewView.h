#pragma once

#include "editor/KVGraphicPrimitive.h"
#include "editor/KVGraphicPrimitiveDelegate.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class KVScript;
class KVToolTipView;

/// The canvas of the editor: the selected photo, fitted into the view, with one graphic per
/// watermark drawn over it, which the user selects, moves, resizes, turns and edits in place.
///
/// Graphics are held in the reverse order of the watermark list: graphic i shows watermark
/// n − 1 − i, so the newest watermark is graphic 0 and is drawn on top. The photo is shown at the
/// resolution the canvas needs (`showPhoto`), while all geometry uses the photo's full pixel size,
/// upright and resized as the batch composites it; the graphics ask the canvas for it as their
/// delegate.
///
/// Drags are not modal: while one runs (`isInteracting`), a change of the photo or of the graphics
/// ends it first, so no graphic is ever removed under the pointer; `interactionEnded` tells the
/// owner when a drag or an in-place edit is over, so that deferred work can run.
///
/// A graphic that changes (a drag step, a watermark edited in a panel, typing in place) is painted
/// again only where it was and where it is now; the owner need not repaint the canvas for it.
///
/// The canvas posts "userDidClickOnGraphic", "userDidClickOnBackground" and
/// "userDidClickOnScriptWatermark" on the default notification centre with itself as object.
/// Main thread only.
class KVPreviewView : public QWidget, public KVGraphicPrimitiveDelegate
{
    Q_OBJECT
public:
    explicit KVPreviewView(QWidget *parent = nullptr);
    ~KVPreviewView() override;

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);

    // The photo ----------------------------------------------------------------------------------
    /// Shows `image` as the photo at `path`, whose full pixel size (upright, resized) is
    /// `pixelSize` and whose pixel format as decoded is `format`; the graphics take its date and
    /// its colour space and are placed anew.
    void showPhoto(const QImage &image, const QSizeF &pixelSize, const QString &path,
        const platform::PixelFormat &format = {});
    /// Puts a better picture of the photo shown in place (the full one after a preview), at the
    /// same pixel size: the graphics stay where they are and a drag goes on. Ignored while no
    /// photo is shown.
    void replacePhotoImage(const QImage &image);
    /// Shows the placeholder picture; with `missing`, nothing is drawn over it and the mouse is
    /// ignored (the photo is missing or unusable).
    void showPlaceholder(bool missing);
    /// The placeholder picture; its device pixel ratio tells its size in points.
    static QImage placeholderImage();

    bool isBackgroundImageTemplate() const { return m_isTemplate; }
    bool isBackgroundImageMissing() const { return m_isMissing; }
    std::optional<QString> backgroundImagePath() const { return m_backgroundImagePath; }
    std::optional<QDateTime> backgroundImageCreationDate() const { return m_creationDate; }
    void setBackgroundImageCreationDate(const std::optional<QDateTime> &date) { m_creationDate = date; }
    const QImage &backgroundImage() const { return m_backgroundImage; }
    /// Photo pixels per point on the side that limits the fit; 1 when shown at pixel size.
    double scaleFactor() const { return m_scaleFactor; }
    /// Where a photo of `photo` pixels is shown in a view of `view`: at one pixel a point when it
    /// fits, else as wide as the view (narrowed point by point until its rounded height fits as
    /// well), centred.
    static QRectF fittedFrame(const QSizeF &photo, const QRectF &view);
    /// The frame's size in device pixels, as the photo is drawn into it.
    static QSize frameDeviceSize(const QSizeF &frame, double devicePixelRatio);
    /// The scale the fit rule gives a photo of `size` against the current frame.
    double calculatePreviewImageScaleFactorFor(const QSizeF &size) const;
    /// Recomputes the photo's frame and scale; takes the photo's date into the graphics first when
    /// `needsUpdateGraphics`; then places every graphic anew.
    void recalculateBackgroundRectWithNeedsUpdateGraphics(bool needsUpdateGraphics);
    void updateGraphics();
    void repositionGraphics();

    // The graphics -------------------------------------------------------------------------------
    const std::vector<std::unique_ptr<KVGraphicPrimitive>> &graphics() const { return m_graphics; }
    qsizetype graphicCount() const { return qsizetype(m_graphics.size()); }
    KVGraphicPrimitive *graphicAt(qsizetype index) const;
    /// Makes the graphic for the watermark's kind and inserts it at `index` (0 to the count;
    /// another index inserts nothing). With `shouldSelect` the new graphic is selected; otherwise
    /// the selection stays on the graphic it was on.
    void addGraphicFor(const std::shared_ptr<KVWatermark> &watermark, qsizetype index, bool shouldSelect);
    /// Removes the graphic at `index` (ignored outside the list), dropping the selection when it
    /// held it and keeping it on the same graphic otherwise. A drag or edit of any graphic ends first.
    void removeGraphicAt(qsizetype index);
    /// Removes every graphic and the selection.
    void removeAllGraphics();
    /// Sorted indexes of the selected graphics; empty when nothing is selected.
    QList<qsizetype> selectionIndexes() const { return m_selection; }
    void setSelectionIndexes(const QList<qsizetype> &indexes);
    void selectGraphicAt(qsizetype index);
    void deselectGraphics();
    std::vector<KVGraphicPrimitive *> selectedGraphics() const;
    /// Moves the selected graphics by whole points and records their positions.
    void moveSelectedGraphicsBy(double dx, double dy);
    /// The rotation control's angle for the selected script watermark.
    void updateRotationAngle(double degrees);

    // In-place editing ---------------------------------------------------------------------------
    void startEditingGraphic(KVGraphicPrimitive *graphic);
    void stopEditing();
    QWidget *editingView() const { return m_editingView; }
    KVGraphicPrimitive *editingGraphic() const { return m_editingGraphic; }
    /// The watermark whose text is being edited in place; null when none is. While it is set,
    /// the font and colour panels edit it: their picks show in the editor at once.
    std::shared_ptr<KVWatermark> editedWatermark() const;

    // Interaction --------------------------------------------------------------------------------
    /// True while a drag runs or a text is edited in place.
    bool isInteracting() const;
    /// Ends a running drag as a mouse-up would (a no-op when none runs).
    void endDrag();
    /// What a point hits: the graphic, its index, whether it is selected, the corner handle (or
    /// none) and whether the corner starts a rotation.
    struct Hit
    {
        KVGraphicPrimitive *graphic = nullptr;
        qsizetype index = 0;
        bool selected = false;
        KVGraphicHandle handle = KVGraphicHandle::none;
        bool rotation = false;
    };
    Hit graphicUnderPoint(const QPointF &point) const;
    KVToolTipView *toolTipView() const { return m_toolTip; }

    // Delegate of the graphics ---------------------------------------------------------------------
    QRectF backgroundRect() const override { return m_backgroundRect; }
    double backgroundScaleFactor() const override;
    QSizeF backgroundImageSize() const override;
    platform::PixelFormat backgroundPixelFormat() const override { return m_photoFormat; }
    QString backgroundImageCreationDateStringWithDateStyle(qint64 dateStyle) override;
    void showToolTip(const QString &text, const QRectF &rect) override;
    /// Repaints only the graphic's old and new areas (a script's is the photo).
    void graphicNeedsDisplay(const KVGraphicPrimitive &graphic) override;
    void hideToolTipAfterDelay();
    void doHideToolTip();

Q_SIGNALS:
    /// A drag or an in-place edit has ended.
    void interactionEnded();
    /// An in-place edit has begun (`editedWatermark` names its watermark) or ended.
    void editingStarted();
    void editingEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag {
        none,
        pending, ///< pressed on a graphic, not yet moved past the threshold
        move,
        rotate,
        resize,
    };

    void setPhoto(
        const QImage &image, const QSizeF &pixelSize, const platform::PixelFormat &format, bool isTemplate);
    void selectAndTrack(const QPointF &point, Qt::KeyboardModifiers modifiers);
    void dragTo(const QPointF &point, Qt::KeyboardModifiers modifiers);
    /// Where a graphic paints itself and its handles.
    QRegion paintedRegion(const KVGraphicPrimitive &graphic) const;
    void chooseCursor(const QPointF &point);
    void postClick(KVNotification name, const QVariantMap &userInfo = {});
    qsizetype indexOf(const KVGraphicPrimitive *graphic) const;

    QColor m_fillColor = Qt::transparent;
    std::vector<std::unique_ptr<KVGraphicPrimitive>> m_graphics;
    QList<qsizetype> m_selection;
    double m_scaleFactor = 1.0;
    bool m_isTemplate = true;
    bool m_isMissing = false;
    std::optional<QDateTime> m_creationDate;
    std::optional<QString> m_backgroundImagePath;
    QImage m_backgroundImage;
    QImage m_shownBackground;
    qint64 m_shownBackgroundKey = 0;
    QSizeF m_photoSize;
    platform::PixelFormat m_photoFormat;
    QRectF m_backgroundRect;

    QPointer<QWidget> m_editingView;
    KVGraphicPrimitive *m_editingGraphic = nullptr;
    KVToolTipView *m_toolTip;
    QTimer m_toolTipHide;

    Drag m_drag = Drag::none;
    KVGraphicPrimitive *m_dragGraphic = nullptr;
    /// Where each graphic was last painted or asked to be: what to repaint when it changes.
    std::unordered_map<const KVGraphicPrimitive *, QRegion> m_shownRegions;
    KVGraphicHandle m_dragHandle = KVGraphicHandle::none;
    QPointF m_dragLast;
    bool m_dragOnScript = false;
};
