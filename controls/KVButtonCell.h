#pragma once

#include <QCursor>
#include <QPushButton>

#include <optional>

/// A flat dark rounded button (face grey 84, radius 3, a soft shadow) with its title in white in
/// the small system font. It looks the same pressed, disabled or at rest. Main thread.
class KVButtonCell : public QPushButton
{
    Q_OBJECT
public:
    explicit KVButtonCell(const QString &title = {}, QWidget *parent = nullptr);
    static constexpr qreal cornerRadius = 3.0;
    static QColor fillColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// A dark rounded button (face grey 74, radius 4) that shows only an image: its icon, or its
/// alternate image while pressed; no caption. Main thread.
class KVButtonCellWithImage : public QPushButton
{
    Q_OBJECT
public:
    explicit KVButtonCellWithImage(QWidget *parent = nullptr);
    static constexpr qreal cornerRadius = 4.0;
    static QColor fillColor();

    QPixmap image() const { return m_image; }
    QPixmap alternateImage() const { return m_alternateImage; }
    void setImage(const QPixmap &image);
    void setAlternateImage(const QPixmap &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image, m_alternateImage;
};

/// A push button that shows a chosen mouse cursor over itself (the link buttons of the welcome
/// window and the success screen); without one it keeps the usual cursor.
class KVButtonWithCursor : public QPushButton
{
    Q_OBJECT
public:
    explicit KVButtonWithCursor(const QString &title = {}, QWidget *parent = nullptr);

    std::optional<QCursor> buttonCursor() const { return m_cursor; }
    void setButtonCursor(const std::optional<QCursor> &cursor);

private:
    std::optional<QCursor> m_cursor;
};
