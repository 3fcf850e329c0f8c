// Draws Korvane's own artwork and writes it into resources/: the conveyor animation of the
// processing screen (a GIF), the result icons of the success screen and the editor's photo
// placeholders (PNG), the controls' pieces, icons, cursors and placeholders (ControlArtwork) and
// the animation of the watermark quick tour (GIF, QuickTourArtwork).
// Run it through scripts/artwork; the files it writes are committed, so builds never need it, and
// a test checks that they are still what it draws.
#include "AnimatedGif.h"
#include "ControlArtwork.h"
#include "QuickTourArtwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <vips/vips8>

#include <cstdio>

namespace {

// Everything is drawn for screens with two pixels per point.
constexpr int conveyorWidth = 360;
constexpr int conveyorHeight = 160;
constexpr int frameCount = 40;
constexpr int frameDelayMs = 30;
// Cards travel one spacing per pass, so the last frame leads back into the first.
constexpr int cardSpacing = 120;
constexpr double shiftPerFrame = double(cardSpacing) / frameCount;

const QColor background(17, 17, 17);
const QColor belt(51, 51, 51);
const QColor machine(85, 85, 85);
const QColor blue(31, 139, 245);

constexpr int beltLeft = 20;
constexpr int beltRight = 340;
constexpr int beltTop = 112;
constexpr int beltHeight = 20;
constexpr int pressX = 180;
constexpr QSize cardSize(64, 46);

void drawRoller(QPainter &painter, QPointF centre, double angle)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(machine);
    painter.drawEllipse(centre, 11, 11);
    painter.setPen(QPen(background, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int spoke = 0; spoke < 3; ++spoke) {
        const double a = angle + spoke * 2 * M_PI / 3;
        painter.drawLine(centre, centre + QPointF(std::cos(a), std::sin(a)) * 8);
    }
}

void drawCard(QPainter &painter, const QRectF &card, bool marked)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(card, 4, 4);
    const QRectF picture = card.adjusted(5, 5, -5, -5);
    painter.setBrush(QColor(120, 170, 215));
    painter.drawRect(picture);
    painter.setBrush(QColor(245, 205, 80));
    painter.drawEllipse(QPointF(picture.right() - 12, picture.top() + 10), 5, 5);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left() + picture.width() * 0.35, picture.top() + picture.height() * 0.35);
    hills.lineTo(picture.left() + picture.width() * 0.6, picture.bottom() - picture.height() * 0.3);
    hills.lineTo(picture.left() + picture.width() * 0.75, picture.top() + picture.height() * 0.55);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    painter.setBrush(QColor(60, 110, 75));
    painter.drawPath(hills);
    if (marked) {
        // The watermark the press has put on the photo.
        painter.setBrush(blue);
        painter.drawRoundedRect(QRectF(picture.right() - 24, picture.bottom() - 11, 20, 7), 2, 2);
    }
}

QImage conveyorFrame(int frame)
{
    QImage image(conveyorWidth, conveyorHeight, QImage::Format_RGBA8888);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double shift = frame * shiftPerFrame;

    // The belt with its moving ticks, over two rollers.
    const QRectF beltRect(beltLeft, beltTop, beltRight - beltLeft, beltHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(belt);
    painter.drawRoundedRect(beltRect, beltHeight / 2.0, beltHeight / 2.0);
    painter.save();
    painter.setClipRect(beltRect.adjusted(beltHeight / 2.0, 0, -beltHeight / 2.0, 0));
    painter.setPen(QPen(QColor(70, 70, 70), 2));
    for (double x = beltLeft - 24 + std::fmod(shift, 24.0); x < beltRight; x += 24)
        painter.drawLine(QPointF(x, beltTop + 3), QPointF(x + 8, beltTop + 3));
    painter.restore();
    const double angle = frame * 4 * M_PI / frameCount;
    drawRoller(painter, QPointF(beltLeft + beltHeight / 2.0, beltTop + beltHeight / 2.0), angle);
    drawRoller(painter, QPointF(beltRight - beltHeight / 2.0, beltTop + beltHeight / 2.0), angle);

    // Photos riding on the belt; those past the press carry a watermark.
    double nearest = conveyorWidth;
    painter.save();
    painter.setClipRect(QRectF(beltLeft, 0, beltRight - beltLeft, conveyorHeight));
    for (int k = -1; k <= conveyorWidth / cardSpacing + 1; ++k) {
        const double left = beltLeft - cardSize.width() + k * cardSpacing + shift;
        const double centre = left + cardSize.width() / 2.0;
        nearest = std::min(nearest, std::abs(centre - pressX));
        drawCard(painter, QRectF(QPointF(left, beltTop - cardSize.height() - 1), cardSize), centre > pressX);
    }
    painter.restore();

    // The press comes down as a photo passes under it.
    const double depth = std::max(0.0, 1.0 - nearest / 18.0) * 16.0;
    const double headBottom = 48 + depth;
    painter.setBrush(machine);
    painter.drawRect(QRectF(pressX - 4, 6, 8, headBottom - 18 - 6));
    painter.drawRoundedRect(QRectF(pressX - 22, headBottom - 18, 44, 18), 3, 3);
    painter.setBrush(blue);
    painter.drawRect(QRectF(pressX - 22, headBottom - 5, 44, 5));
    painter.setBrush(machine);
    painter.drawRoundedRect(QRectF(pressX - 40, 2, 80, 8), 3, 3);
    return image;
}

bool writeConveyor(const QString &path)
{
    QList<QImage> frames;
    for (int frame = 0; frame < frameCount; ++frame)
        frames << conveyorFrame(frame);
    return writeAnimatedGif(frames, frameDelayMs, path);
}

QImage resultIcon(bool success)
{
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(success ? blue : QColor(214, 69, 65));
    painter.drawEllipse(QRectF(4, 4, 120, 120));
    painter.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (success) {
        QPainterPath check;
        check.moveTo(37, 66);
        check.lineTo(56, 85);
        check.lineTo(92, 45);
        painter.drawPath(check);
    } else {
        painter.drawLine(QPointF(44, 44), QPointF(84, 84));
        painter.drawLine(QPointF(84, 44), QPointF(44, 84));
    }
    return icon;
}

/// The small picture the editor shows in place of a photo: a landscape while none is chosen, a
/// red cross when the chosen photo cannot be read.
QImage photoPlaceholder(bool lost)
{
    QImage image(45, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(58, 58, 58));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (lost) {
        painter.setPen(QPen(QColor(176, 74, 74), 2.5, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(16.5, 8.5), QPointF(28.5, 21.5));
        painter.drawLine(QPointF(28.5, 8.5), QPointF(16.5, 21.5));
        return image;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(88, 88, 88));
    painter.drawEllipse(QPointF(30, 9), 3, 3);
    QPainterPath hills;
    hills.moveTo(10, 23);
    hills.lineTo(18.5, 13.5);
    hills.lineTo(24, 19);
    hills.lineTo(29.5, 15);
    hills.lineTo(36, 23);
    hills.closeSubpath();
    painter.drawPath(hills);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // libvips writes the environment as it starts: before any thread exists.
    if (VIPS_INIT(argv[0]))
        return 1;
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: korvane_artwork <resources folder>\n");
        return 2;
    }
    const QDir resources(arguments.at(1));
    resources.mkpath(QStringLiteral("animations"));
    resources.mkpath(QStringLiteral("images"));
    bool ok = writeConveyor(resources.filePath(QStringLiteral("animations/kv-processing@2x.gif")));
    ok = resultIcon(true).save(resources.filePath(QStringLiteral("images/successCheckIcon@2x.png"))) && ok;
    ok = resultIcon(false).save(resources.filePath(QStringLiteral("images/failedCheckIcon@2x.png"))) && ok;
    ok = photoPlaceholder(false).save(resources.filePath(QStringLiteral("images/photoPlaceholderImage.png")))
        && ok;
    ok = photoPlaceholder(true).save(resources.filePath(QStringLiteral("images/photoLostPlaceholder.png")))
        && ok;
    ok = writeQuickTourAnimations(resources.filePath(QStringLiteral("animations"))) && ok;
    ok = writeControlArtwork(QDir(resources.filePath(QStringLiteral("images")))) && ok;
    vips_shutdown();
    return ok ? 0 : 1;
}
