/*
 * Lays out the settings sidebar as the application does, a KVTableView driven by a
 * KVOptionsTableController in a 332-pixel-wide window, for four combinations of settings, and
 * checks the geometry of every visible control. apply() writes a SidebarState into a FakeHost
 * before the controller and table are made, so the panels are built from that state. The test runs
 * the check once in the current palette and, only when KORVANE_SCREENSHOT_DIR is set, a second
 * time inside a DarkPaletteRun, whose destructor puts the saved palette back.
 */
#include "OptionsFixture.h"

#include "model/KVFontList.h"
#include "panels/KVFontListModel.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableView.h"

#include "controls/KVImages.h"
#include "controls/KVPopUpButton.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

namespace {

/// Settings that change which controls the panels show and how long their texts are.
struct SidebarState
{
    // Used both as the trace label of each failure and inside the screenshot's file name.
    const char *name;
    KVResizeType resizeType;
    // Empty for the free-size and percentage states; by-width and by-max-size give 1600 and 2048.
    std::optional<qint64> width;
    KVFormatSettings::KVOutputType fileType;
    // Converted to KVMetadataSettings::KVMetadataOptions in apply; the states use 5, 6, 3 and 0.
    qint64 metadataOptions;
    // The percentage state uses 280 'W' characters for a long rename text, and the last state uses
    // an empty one.
    QString renameName;
    KVRenameSettings::KVNumberFormat numberFormat;
    KVRenameSettings::KVDigitsPosition digitsPosition;
    // Only the free-size state sets it; a text watermark row then sits above the five settings
    // rows.
    bool watermark = false;
};

// Switches on all five settings sections so that each of their panels is shown; the watermark is
// added first, so it takes row 0.
void apply(FakeHost &host, const SidebarState &state)
{
    if (state.watermark)
        host.addWatermark(KVWatermarkType::text);
    host.resize.setIsResizeEnabled(true);
    host.resize.resizeType = state.resizeType;
    host.resize.width = state.width;
    host.optimize.setIsOptimizeEnabled(true);
    host.format.setIsFormatEnabled(true);
    host.format.fileType = state.fileType;
    host.metadata.setIsMetadataEnabled(true);
    host.metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(state.metadataOptions);
    host.rename.setIsRenameEnabled(true);
    host.rename.name = state.renameName;
    // The same starting number in every state; only the name, number format and digit position
    // change between states.
    host.rename.startingNumber = 9999;
    host.rename.numberFormat = state.numberFormat;
    host.rename.digitsPosition = state.digitsPosition;
}

/// Runs the check again in a dark application palette when pictures are asked for, so that both
/// palettes' artwork can be looked at.
class DarkPaletteRun
{
public:
    // The current palette is saved before it is replaced, so that the destructor can restore it.
    DarkPaletteRun()
        : m_saved(QApplication::palette())
    {
        // Starts from a copy of the saved palette, so any role not set below keeps its value.
        QPalette dark = m_saved;
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Button, QColor(60, 60, 60));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
    }
    // Restoring in the destructor means the dark palette ends with the scope, including when a
    // failed ASSERT returns early from the check.
    ~DarkPaletteRun() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

} // namespace

// Every settings panel at its fixed height in a sidebar of the real width, in states that show
// each panel's different controls and its longest texts: each visible control lies inside the
// panel's body (below the header strip, when the panel has one), each pop-up's title fits the
// pop-up, and a panel below another row sits below the gap. With KORVANE_SCREENSHOT_DIR set, the
// sidebar's picture of each state is saved there.
static void checkSidebarLayout();

TEST(SidebarLayout, EveryVisibleControlOfEverySettingsPanelFitsItsPanel)
{
    checkSidebarLayout();
    // The second run happens only when screenshots are wanted; KVImages::paletteIsDark then adds
    // the "-dark" suffix, so the dark pictures don't overwrite the first ones.
    if (!qEnvironmentVariable("KORVANE_SCREENSHOT_DIR").isEmpty()) {
        const DarkPaletteRun dark;
        checkSidebarLayout();
    }
}

static void checkSidebarLayout()
{
    using Type = KVResizeType;
    using Output = KVFormatSettings::KVOutputType;
    using Digits = KVRenameSettings::KVNumberFormat;
    using Position = KVRenameSettings::KVDigitsPosition;
    const SidebarState states[] = {
        {"free-size", Type::freeSize, std::nullopt, Output::dontChange, 5, QStringLiteral("Harbour"),
            Digits::fourDigits, Position::suffix, true},
        {"percentage", Type::percentage, std::nullopt, Output::PNG, 6, QString(280, QLatin1Char('W')),
            Digits::oneDigit, Position::prefix},
        {"by-width", Type::byWidth, 1600, Output::JPEG, 3, QStringLiteral("x"), Digits::twoDigits,
            Position::suffix},
        {"by-max-size", Type::byMaxSize, 2048, Output::TIFF, 0, QString(), Digits::threeDigits,
            Position::prefix},
    };
    for (const SidebarState &state : states) {
        SCOPED_TRACE(state.name);
        // The font list model is shared across tests, so it is filled only once, and only for a
        // state that shows a watermark.
        if (state.watermark && !KVFontListModel::shared().isBuilt())
            KVFontListModel::shared().setItems(KVFontList::build(platform::FontRegistry::shared()));
        FakeHost host;
        apply(host, state);

        QWidget window;
        // 332 = 15 margin + 302 body + 15 margin, which is the body rectangle checked below.
        window.resize(332, 800);
        KVTableView table(&window);
        table.setGeometry(window.rect());
        KVOptionsTableController controller(host, &table);
        table.reloadData();
        table.selectRow(1);
        window.show();
        // Waits until the window is exposed so that the rows have their final geometry before it
        // is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const qint64 watermarkRows = state.watermark ? 1 : 0;
        // Five settings panels, plus one row when the state adds a watermark.
        ASSERT_EQ(table.numberOfRows(), watermarkRows + 5);
        // Starting at watermarkRows skips the watermark row, so only settings panels are checked.
        for (qint64 row = watermarkRows; row < table.numberOfRows(); ++row) {
            const KVOptionsTableRowView *rowView = table.rowViewAtRow(row);
            const QWidget *cell = table.viewAtRow(row);
            ASSERT_NE(cell, nullptr);
            SCOPED_TRACE(cell->objectName().toStdString());
            // The first row starts at the top; every later row starts 15 pixels down, below the
            // gap.
            EXPECT_EQ(cell->y(), row == 0 ? 0 : 15);
            // A panel with a header gives its top 24 pixels to the strip. For example, a 200-tall
            // cell gets the body (15, 24, 302, 176).
            const int top = rowView->drawsHeader() ? 24 : 0;
            const QRect body(15, top, 302, cell->height() - top);
            // findChildren searches all descendants, so the pop-up check reaches nested controls,
            // while the containment check below is limited to direct children.
            for (const QWidget *control : cell->findChildren<QWidget *>()) {
                if (!control->isVisibleTo(cell))
                    continue;
                SCOPED_TRACE(control->objectName().toStdString());
                if (const auto *popUp = qobject_cast<const KVPopUpButton *>(control)) {
                    // The caption must end before the arrow piece at the right.
                    const QFontMetricsF metrics(popUp->font());
                    // The arrow begins where the right piece begins. For example, a 120-wide
                    // pop-up with a 20-wide right piece gives arrowLeft 100, so the caption must
                    // end by 98.
                    const qreal arrowLeft =
                        popUp->width() - popUp->normalPieces().right.deviceIndependentSize().width();
                    const QRectF caption = popUp->captionRect(metrics.height());
                    EXPECT_LE(caption.left() + metrics.horizontalAdvance(popUp->caption()), arrowLeft - 2)
                        << "the caption runs into the arrow: " << popUp->caption().toStdString();
                }
                // A nested control's geometry is in its parent's coordinates, so only direct
                // children can be compared with the cell's rectangles.
                if (control->parentWidget() != cell)
                    continue;
                const bool title = control->objectName() == QLatin1String("lblTitle");
                // The title label belongs in the 24-pixel header strip; every other control
                // belongs in the body.
                const QRect allowed = title ? QRect(15, 0, 302, 24) : body;
                EXPECT_TRUE(allowed.contains(control->geometry()))
                    << control->geometry().x() << "," << control->geometry().y() << " "
                    << control->geometry().width() << "x" << control->geometry().height();
            }
        }

        if (const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            // The suffix keeps the file names of the two palette runs apart.
            const QString suffix = KVImages::paletteIsDark() ? QStringLiteral("-dark") : QString();
            window.grab().save(
                folder + QStringLiteral("/sidebar-settings-%1%2.png").arg(QLatin1String(state.name), suffix));
        }
    }
}
