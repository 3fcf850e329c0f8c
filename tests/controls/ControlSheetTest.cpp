// A sheet of every control in each state, in the dark and the light palette, for looking at. With
// KORVANE_CONTROL_SHEET set to a folder it saves "controls-<palette>.png" there (run it under Xvfb,
// with QT_SCALE_FACTOR=2 for the double-size look); without it, it only checks that every state draws.
#include "controls/KVBorderedColorWell.h"
#include "controls/KVButtonCell.h"
#include "controls/KVComboBox.h"
#include "controls/KVControlStyle.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVImages.h"
#include "controls/KVPopUpButton.h"
#include "controls/KVPresetPopUpButton.h"
#include "controls/KVProgressIndicator.h"
#include "controls/KVSlider.h"
#include "controls/KVTaggedTextField.h"
#include "controls/KVTextField.h"
#include "controls/RBLPopover.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// The enumerators' order matters. states lists them in declaration order, so a column index equals
// int(State), which is how expectEveryControlDrawn finds the disabled and normal cells. stateNames
// must follow the same order.
enum class State { normal, pressed, disabled, focused };
const State states[] = {State::normal, State::pressed, State::disabled, State::focused};
const char *stateNames[] = {"normal", "pressed", "disabled", "focused"};

/// Whether a control has a look of its own for when it cannot be used.
enum class WhenDisabled { looksDifferent, looksTheSame };

// One row of the sheet. make builds the control as a child of the given cell, so it is deleted
// with the cell. make also sets any look the state needs that setEnabled and setFocus do not give.
// size is the control's own size inside the cell.
struct Row
{
    const char *name;
    QSize size;
    std::function<QWidget *(QWidget *parent, State state)> make;
    WhenDisabled whenDisabled = WhenDisabled::looksDifferent;
};

// Built afresh on each call, so drawSheet and expectEveryControlDrawn see the same rows in the
// same order. Controls that ignore the state draw the same in the normal and pressed columns.
QList<Row> rows()
{
    return {
        {"gallery primary", {110, 28},
            [](QWidget *p, State s) {
                auto *b = new KVGalleryButton(QStringLiteral("Start"), p);
                b->setDown(s == State::pressed);
                return b;
            }},
        {"gallery secondary", {110, 28},
            [](QWidget *p, State s) {
                auto *b = new KVGalleryButton(QStringLiteral("Cancel"), p);
                b->setIsPrimary(false);
                b->setDown(s == State::pressed);
                return b;
            }},
        {"gallery +", {34, 28},
            [](QWidget *p, State s) {
                auto *b = new KVGalleryButton(QStringLiteral("+"), p);
                b->setIsPrimary(false);
                QFont f = b->font();
                f.setPixelSize(18);
                b->setFont(f);
                b->setDown(s == State::pressed);
                return b;
            }},
        {"browse (three-part)", {90, 22},
            [](QWidget *p, State s) {
                auto *b = new KVThreePartImageButton(QStringLiteral("Browse..."), p);
                b->setFont(KVControlStyle::systemFont(11));
                auto named = [](const char *n) { return KVImages::named(QLatin1String(n)); };
                b->setNormalPieces(
                    {named("btnOptionLeft"), named("btnOptionCenter"), named("btnOptionRight")});
                b->setPressedPieces({named("btnOptionLeftPressed"), named("btnOptionCenterPressed"),
                    named("btnOptionRightPressed")});
                b->setDown(s == State::pressed);
                return b;
            }},
        {"button cell", {90, 22},
            [](QWidget *p, State s) {
                auto *b = new KVButtonCell(QStringLiteral("Browse..."), p);
                b->setDown(s == State::pressed);
                return b;
            },
            WhenDisabled::looksTheSame},
        {"pop-up", {150, 22},
            [](QWidget *p, State s) {
                auto *b = new KVPopUpButton(p);
                b->addItems({QStringLiteral("Original format"), QStringLiteral("JPEG")});
                // The pressed column of this pop-up is made by drawing its pressed pieces as the
                // normal ones.
                if (s == State::pressed)
                    b->setPressedPieces(b->pressedPieces()), b->setNormalPieces(b->pressedPieces());
                return b;
            }},
        {"type pop-up", {150, 22},
            [](QWidget *p, State s) {
                auto *b = new KVPopUpButtonWithAlternateImages(p);
                b->addItemWithImage(QStringLiteral("Text"), QStringLiteral("wmTypeTextDarkIcon"));
                if (s == State::pressed)
                    b->setNormalPieces(b->pressedPieces());
                return b;
            }},
        {"combo box", {70, 22},
            [](QWidget *p, State s) {
                auto *b = new KVComboBox(p);
                b->addItems({QStringLiteral("36"), QStringLiteral("48")});
                b->setIsActivated(s == State::pressed);
                return b;
            }},
        {"text field + unit", {90, 22},
            [](QWidget *p, State) {
                auto *f = new KVTextField(p);
                f->setText(QStringLiteral("640"));
                f->setEndingString(QStringLiteral(" px"));
                return f;
            }},
        {"text placeholder", {90, 22},
            [](QWidget *p, State) {
                auto *f = new KVTextField(p);
                f->setPlaceholderText(QStringLiteral("Width"));
                return f;
            }},
        {"slider", {150, 22},
            [](QWidget *p, State) {
                auto *s = new KVSlider(p);
                s->setRange(0, 100);
                s->setValue(60);
                return s;
            }},
        {"level slider", {150, 26},
            [](QWidget *p, State) {
                auto *s = new KVSlider(p);
                s->setTrack(KVSlider::Track::optimizeLevel);
                s->setRange(1, 5);
                s->setTickInterval(1);
                s->setTickPosition(QSlider::TicksBelow);
                s->setValue(3);
                return s;
            },
            WhenDisabled::looksTheSame},
        {"colour well", {44, 22},
            [](QWidget *p, State) {
                auto *w = new KVBorderedColorWell(p);
                w->setColor(QColor(230, 60, 60));
                return w;
            },
            WhenDisabled::looksTheSame},
        {"preset pop-up", {170, 22},
            [](QWidget *p, State s) {
                auto *b = new KVPresetPopUpButton(p);
                b->addItem(QStringLiteral("Web export, small and sharp"));
                // The preset pop-up's pressed column shows the italic title instead.
                b->setIsItalic(s == State::pressed);
                return b;
            },
            WhenDisabled::looksTheSame},
        {"progress", {150, 4},
            [](QWidget *p, State) {
                auto *b = new KVProgressIndicator(p);
                b->setDoubleValue(40);
                return b;
            },
            WhenDisabled::looksTheSame},
        {"tagged text", {260, 22},
            [](QWidget *p, State) {
                auto *t = new KVTaggedTextField(p);
                QFont f = t->font();
                f.setPixelSize(13);
                t->setFont(f);
                QPalette palette = t->palette();
                palette.setColor(QPalette::WindowText, QColor(170, 170, 170));
                t->setPalette(palette);
                t->setTextTaggingWord(
                    QStringLiteral("Press Save Preset to keep them"), QStringLiteral("Save Preset"));
                return t;
            },
            WhenDisabled::looksTheSame},
    };
}

// Used both for the cells' fill and by inkedPixels, so anything that differs from it at all counts
// as drawn by the control.
const QColor cellBackground(30, 30, 30);

/// The sheet as drawn, with each control's own cell in each state.
struct Sheet
{
    QImage image;
    QList<std::array<QImage, 4>> cells;
};

/// The pixels of `cell` that are not the cell's background.
int inkedPixels(const QImage &cell)
{
    // Any difference counts, so antialiased edges and faint text are ink just as much as solid
    // fill.
    int inked = 0;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x)
            inked += cell.pixelColor(x, y) != cellBackground;
    }
    return inked;
}

/// Draws the sheet for the current application palette.
Sheet drawSheet(const QString &title)
{
    // With the 16 rows, the host is 130 + 4 × 290 = 1290 wide and 40 + 16 × 40 = 680 high. The
    // first 40 hold the title and the column headings.
    const int labelWidth = 130, cellWidth = 290, rowHeight = 40;
    const QList<Row> all = rows();
    QWidget host;
    host.resize(labelWidth + 4 * cellWidth, 40 + rowHeight * int(all.size()));
    host.show();
    // The window is shown and activated so the focused column can take focus in an active window.
    host.activateWindow();
    QTest::qWaitForWindowActive(&host);
    const qreal ratio = host.devicePixelRatio();
    // The image is sized in device pixels and given the window's ratio, so painting stays in
    // logical coordinates. At a ratio of 2 the sheet is 2580 by 1360 pixels.
    Sheet result {QImage(host.size() * ratio, QImage::Format_RGB32), {}};
    QImage &sheet = result.image;
    sheet.setDevicePixelRatio(ratio);
    QPainter painter(&sheet);
    painter.fillRect(QRect(QPoint(), host.size()), host.palette().color(QPalette::Window));
    painter.setPen(host.palette().color(QPalette::WindowText));
    painter.drawText(QRect(8, 0, 600, 30), Qt::AlignVCenter, title);
    for (int column = 0; column < 4; ++column)
        painter.drawText(QRect(labelWidth + column * cellWidth, 0, cellWidth, 30), Qt::AlignCenter,
            QLatin1String(stateNames[column]));
    for (int r = 0; r < all.size(); ++r) {
        const int y = 40 + r * rowHeight;
        painter.setPen(host.palette().color(QPalette::WindowText));
        painter.drawText(QRect(8, y, labelWidth, rowHeight), Qt::AlignVCenter, QLatin1String(all[r].name));
        result.cells.emplaceBack();
        for (int column = 0; column < 4; ++column) {
            // Each control on the sidebar's dark grey, as the panels show them.
            auto *cell = new QWidget(&host);
            cell->setAutoFillBackground(true);
            QPalette cellPalette = cell->palette();
            cellPalette.setColor(QPalette::Window, cellBackground);
            cell->setPalette(cellPalette);
            // Each cell is inset 10 from its column and 3 from its row, so it is 270 by 34 with
            // gaps between cells.
            cell->setGeometry(labelWidth + column * cellWidth + 10, y + 3, cellWidth - 20, rowHeight - 6);
            QWidget *control = all[r].make(cell, states[column]);
            // The control sits 10 in and is centred vertically. A 22-high control in a 34-high
            // cell starts at (34 - 22) / 2 = 6.
            control->setGeometry(QRect(QPoint(10, (cell->height() - all[r].size.height()) / 2), all[r].size));
            // Enabled state is set after make, so the disabled look comes from the control itself
            // and no row has to handle it.
            control->setEnabled(states[column] != State::disabled);
            cell->show();
            // Focus is given after show, since a hidden widget cannot take focus.
            if (states[column] == State::focused)
                control->setFocus();
            // Lets pending events such as focus changes and update requests be handled before the
            // cell is grabbed.
            QApplication::processEvents();
            const QPixmap drawn = cell->grab();
            painter.drawPixmap(cell->pos(), drawn);
            // Converted so every cell has one format before cells are compared and scanned.
            result.cells.last()[column] = drawn.toImage().convertToFormat(QImage::Format_RGB32);
            // Deleting the cell also deletes its control. Each state is therefore drawn by a fresh
            // control, and nothing is left on the host.
            delete cell;
        }
    }
    return result;
}

/// Checks that every control drew itself in every state, and that a control with a disabled look
/// shows it (and one without keeps its usual look).
void expectEveryControlDrawn(const Sheet &sheet)
{
    const QList<Row> all = rows();
    for (int r = 0; r < all.size(); ++r) {
        SCOPED_TRACE(all[r].name);
        // A control must ink more than a twentieth of its own area in every state. The 150 by 4
        // progress bar needs over 30 pixels; the 150 by 22 slider needs over 165.
        const int controlArea = all[r].size.width() * all[r].size.height();
        for (int column = 0; column < 4; ++column)
            EXPECT_GT(inkedPixels(sheet.cells[r][column]), controlArea / 20) << stateNames[column];
        // Compared pixel for pixel. A looksTheSame row fails if its disabled cell differs by even
        // one pixel, and a looksDifferent row fails if disabling changes nothing.
        const bool disabledDiffers =
            sheet.cells[r][int(State::disabled)] != sheet.cells[r][int(State::normal)];
        EXPECT_EQ(disabledDiffers, all[r].whenDisabled == WhenDisabled::looksDifferent);
    }
}

TEST(ControlSheet, DrawsEveryControlInEveryStateAndPalette)
{
    // An unset variable gives an empty string, so the sheets are checked but not saved.
    const QString folder = qEnvironmentVariable("KORVANE_CONTROL_SHEET");
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    const std::pair<const char *, QPalette> palettes[] = {{"dark", dark}, {"light", light}};
    // Both palettes start from the original one, so only the listed roles differ between the two
    // runs.
    for (const auto &[name, palette] : palettes) {
        QApplication::setPalette(palette);
        SCOPED_TRACE(name);
        const Sheet sheet = drawSheet(QStringLiteral("Controls, %1 palette").arg(QLatin1String(name)));
        expectEveryControlDrawn(sheet);
        if (!folder.isEmpty())
            EXPECT_TRUE(sheet.image.save(
                QDir(folder).filePath(QStringLiteral("controls-%1.png").arg(QLatin1String(name)))));
    }
    // Only non-fatal checks run above, so this restore is reached even when a check fails, and
    // later tests get the original palette back.
    QApplication::setPalette(original);
}

} // namespace
