#pragma once

#include <QString>

class KVElidedLabel;
class KVGalleryButton;
class KVSplitView;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

/// The look the processing and success screens share: a dark content pane with centred texts
/// above a bar that holds the screen's buttons at its right end, where the editor has Start.
namespace KVScreenStyle {

/// The parts of a screen laid out by `layOutScreen`.
struct ScreenParts
{
    KVSplitView *splitView = nullptr;
    QWidget *content = nullptr; ///< the upper pane
    QVBoxLayout *column = nullptr; ///< the content's centred column, after a leading stretch
};

/// Fills `screen` with a split view whose dividers do not move, holding a content pane with a
/// column of `spacing` points between its items; `finishScreen` adds the button bar.
ScreenParts layOutScreen(QWidget *screen, int spacing);
/// Closes the column and adds a button bar with one gallery button titled `buttonTitle` below the
/// content.
KVGalleryButton *finishScreen(const ScreenParts &parts, const QString &buttonTitle);

/// The dark pane that holds a screen's content.
QWidget *makeContentPane(QWidget *parent);
/// A centred heading in white.
QLabel *makeTitleLabel(QWidget *parent);
/// A centred line of lighter grey text; it wraps when it is longer than the room it gets.
QLabel *makeInfoLabel(QWidget *parent);
/// A name in the info text's look, on one line, cut in the middle when it does not fit.
KVElidedLabel *makeNameLabel(QWidget *parent);
/// The bar along the bottom of a screen, in the gallery's grey.
QWidget *makeButtonBar(QWidget *parent);
/// Adds a gallery button (primary look) with `title` at the right end of a bar made by `makeButtonBar`.
KVGalleryButton *addBarButton(QWidget *bar, const QString &title);

} // namespace KVScreenStyle
