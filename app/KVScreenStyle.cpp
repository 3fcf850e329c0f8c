/*
 * Builds the frame the processing and success screens share, in two steps. layOutScreen puts a
 * vertical split view with fixed dividers into the screen and opens a content pane whose column
 * starts with a stretch. The caller then adds its items to that column. finishScreen closes the
 * column with a second stretch, adds the pane and a button bar to the split view, and gives all
 * extra height to the pane. The label makers share one styling step, so titles, info lines and
 * names differ only in size, weight and colour.
 */
#include "app/KVScreenStyle.h"

#include "controls/KVElidedLabel.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVSplitView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVScreenStyle {

namespace {

const QColor windowGrey(17, 17, 17);
const QColor galleryGrey(41, 41, 41);
// The lighter grey of the lines under a heading.
const QColor infoGrey(170, 170, 170);
// The gallery bar: a 35-point strip between margins of 6.
constexpr int barHeight = 47;

// Works on a copy of the widget's palette. Auto-fill is turned on because a plain widget does not
// paint its Window colour otherwise.
void fill(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel *styleLabel(QLabel *label, int pixelSize, bool bold, const QColor &colour)
{
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *makeLabel(QWidget *parent, int pixelSize, bool bold, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return styleLabel(label, pixelSize, bold, colour);
}

} // namespace

ScreenParts layOutScreen(QWidget *screen, int spacing)
{
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    ScreenParts parts;
    parts.splitView = new KVSplitView(Qt::Vertical, screen);
    parts.splitView->setDividersFixed(true);
    layout->addWidget(parts.splitView);
    parts.content = makeContentPane(parts.splitView);
    parts.column = new QVBoxLayout(parts.content);
    parts.column->setSpacing(spacing);
    parts.column->addStretch(1);
    return parts;
}

KVGalleryButton *finishScreen(const ScreenParts &parts, const QString &buttonTitle)
{
    // This stretch balances the one layOutScreen added before the items, so the items sit in the
    // middle of the pane's height.
    parts.column->addStretch(1);
    parts.splitView->addWidget(parts.content);
    QWidget *bar = makeButtonBar(parts.splitView);
    KVGalleryButton *button = addBarButton(bar, buttonTitle);
    parts.splitView->addWidget(bar);
    // Index 0 is the content pane and index 1 is the bar, in the order they were added, so only
    // the pane takes extra height.
    parts.splitView->setStretchFactor(0, 1);
    parts.splitView->setStretchFactor(1, 0);
    return button;
}

QWidget *makeContentPane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    fill(pane, windowGrey, Qt::white);
    return pane;
}

QLabel *makeTitleLabel(QWidget *parent)
{
    return makeLabel(parent, 22, true, Qt::white);
}

QLabel *makeInfoLabel(QWidget *parent)
{
    return makeLabel(parent, 13, false, infoGrey);
}

KVElidedLabel *makeNameLabel(QWidget *parent)
{
    auto *label = new KVElidedLabel(parent);
    styleLabel(label, 13, false, infoGrey);
    return label;
}

QWidget *makeButtonBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("buttonBar"));
    fill(bar, galleryGrey, QColor(170, 170, 170));
    // The 47 points hold the 6-point top and bottom margins set below around a 35-point strip.
    bar->setFixedHeight(barHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    layout->addStretch(1);
    return bar;
}

KVGalleryButton *addBarButton(QWidget *bar, const QString &title)
{
    auto *button = new KVGalleryButton(title, bar);
    // Buttons follow the bar's leading stretch and any buttons added before them, so they gather
    // at the right end in the order added. A widget without a horizontal layout gets the button as
    // a child that no layout places.
    if (auto *layout = qobject_cast<QHBoxLayout *>(bar->layout()))
        layout->addWidget(button);
    return button;
}

} // namespace KVScreenStyle
