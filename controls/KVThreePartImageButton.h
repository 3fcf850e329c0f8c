#pragma once

#include <QPixmap>
#include <QPushButton>

/// A push button drawn from bitmap pieces instead of the platform's bezel: a left cap, a stretched
/// middle piece and a right cap, with separate sets for the pressed and the disabled state. The
/// title is centred in white (faded when disabled). When the set for the current state is incomplete,
/// the platform's button is drawn instead. Main thread.
class KVThreePartImageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KVThreePartImageButton(QWidget *parent = nullptr);
    explicit KVThreePartImageButton(const QString &title, QWidget *parent = nullptr);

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

    /// The set for the current state: disabled (also while pressed), pressed, or normal.
    Pieces currentPieces() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pieces m_normal, m_pressed, m_disabled;
};
