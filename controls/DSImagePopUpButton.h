#pragma once

#include <QComboBox>
#include <QHash>
#include <QPixmap>
#include <QPointer>

#include <optional>

class QMenu;

/// A pop-up button drawn from bitmap pieces: a left cap, a stretched middle and a right cap (which
/// carries the arrow), with separate pressed and disabled sets, a white caption in the small system
/// font and the chosen item's image at the left. When the set for the current state is incomplete,
/// the platform's pop-up is drawn instead, with the caption in the same small font.
///
/// Items may carry an image name (`imageNameRole`); `displayedCellImages` maps such a name to the
/// image shown on the closed button in its place. Choices come from `activated(int)`, never from
/// programmatic selection; `willPopUp()` is emitted before the list opens. The wheel changes the
/// choice only while the button has keyboard focus. Main thread.
///
/// With a pull-down menu set, the button is a pull-down instead: it shows `title()` rather than a
/// chosen item and opens that menu (mouse, Space or Alt+Down) below itself; the menu's actions
/// report the choices. The button does not own the menu.
class DSImagePopUpButton : public QComboBox
{
    Q_OBJECT
public:
    /// The item data role that holds an item's image name.
    static constexpr int imageNameRole = Qt::UserRole + 0x4B56;

    explicit DSImagePopUpButton(QWidget *parent = nullptr);

    struct Pieces
    {
        QPixmap left, fill, right;
        bool isComplete() const { return !left.isNull() && !fill.isNull() && !right.isNull(); }
    };
    Pieces normalPieces() const { return m_normal; }
    Pieces pressedPieces() const { return m_pressed; }
    Pieces disabledPieces() const { return m_disabled; }
    void setNormalPieces(const Pieces &pieces);
    void setPressedPieces(const Pieces &pieces);
    void setDisabledPieces(const Pieces &pieces);

    std::optional<QHash<QString, QPixmap>> displayedCellImages() const { return m_displayedCellImages; }
    void setDisplayedCellImages(const std::optional<QHash<QString, QPixmap>> &images);

    /// Adds an item showing the named image (its "Light" variant while highlighted in the list).
    void addItemWithImage(const QString &text, const QString &imageName, const QVariant &userData = {});

    /// Turns the button into a pull-down of `menu` (null turns it back into a pop-up).
    void setPullDownMenu(QMenu *menu);
    QMenu *pullDownMenu() const;
    /// The caption of a pull-down.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    /// What the closed button shows: the pull-down's title, else the chosen item's text.
    QString caption() const;

    /// The pieces for the current state: disabled, pressed (while the list is open or the mouse is
    /// down) or normal.
    Pieces currentPieces() const;
    /// The image drawn on the closed button for the current item (null without one).
    QPixmap displayedImage() const;
    /// Where the caption goes in the piece drawing: x + 7 (after the image, when there is one).
    QRectF captionRect(qreal textHeight) const;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void willPopUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintFallback(QPainter &painter);
    void showPullDownMenu();

    Pieces m_normal, m_pressed, m_disabled;
    std::optional<QHash<QString, QPixmap>> m_displayedCellImages;
    bool m_popupShown = false;
    bool m_mouseDown = false;
    QPointer<QMenu> m_pullDownMenu;
    QString m_title;
};
