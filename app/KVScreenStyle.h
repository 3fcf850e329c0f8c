#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

/// The look the processing and success screens share: a dark content pane with centred texts
/// above a bar that holds the screen's buttons at its right end, where the editor has Start.
namespace KVScreenStyle {

/// The dark pane that holds a screen's content.
QWidget *makeContentPane(QWidget *parent);
/// A centred heading in white.
QLabel *makeTitleLabel(QWidget *parent);
/// A centred line of lighter grey text.
QLabel *makeInfoLabel(QWidget *parent);
/// The bar along the bottom of a screen, in the gallery's grey.
QWidget *makeButtonBar(QWidget *parent);
/// Adds a button with `title` at the right end of a bar made by `makeButtonBar`.
QPushButton *addBarButton(QWidget *bar, const QString &title);

} // namespace KVScreenStyle
