/*
 * Shared helpers for the editor tests. They put a grey photo on a KVPreviewView, build text and
 * script watermarks with fixed settings, and send left-button mouse events straight to a widget
 * with no window system in between.
 */
#pragma once

#include "editor/KVPreviewView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <memory>

namespace editortest {

/// A canvas of `viewSize` points showing a grey photo of `photoSize` pixels.
inline void showGreyPhoto(KVPreviewView &canvas, const QSize &viewSize, const QSize &photoSize,
    const QString &path = QStringLiteral("/nonexistent/photo.jpg"))
{
    canvas.resize(viewSize);
    // The shown picture is the photo's size fitted into the view: 1200 × 900 in 400 × 340 gives
    // 400 × 300. The full photo size goes in separately, so the canvas can relate points to photo
    // pixels.
    QImage shown(photoSize.scaled(viewSize, Qt::KeepAspectRatio), QImage::Format_RGB32);
    shown.fill(Qt::gray);
    canvas.showPhoto(shown, QSizeF(photoSize), path);
}

inline std::shared_ptr<KVWatermark> textMark(
    const QString &text = QStringLiteral("Korvane"), double size = 60)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setText(text);
    // A fixed font, size and centred position make every mark from this helper measure and place
    // alike.
    watermark->setFontName(QStringLiteral("DejaVuSans"));
    watermark->setFontSize(size);
    watermark->setRelativePosition(QPointF(0.5, 0.5));
    return watermark;
}

inline std::shared_ptr<KVWatermark> scriptMark()
{
    auto watermark = textMark(QStringLiteral("draft"), 30);
    watermark->setType(KVWatermarkType::script);
    return watermark;
}

/// Sends a mouse event with the left button as the only button held (or none after a release).
inline void mouse(QWidget &widget, QEvent::Type type, const QPointF &at, Qt::KeyboardModifiers modifiers = {})
{
    // Press and move events carry the left button as held, while a release carries no held
    // buttons. Only press and release name a button that changed.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

inline void drag(
    QWidget &widget, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = {})
{
    mouse(widget, QEvent::MouseButtonPress, from, modifiers);
    // The midpoint move gives the drag at least one step between press and release.
    mouse(widget, QEvent::MouseMove, (from + to) / 2, modifiers);
    mouse(widget, QEvent::MouseMove, to, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, to, modifiers);
}

} // namespace editortest
