// The options pane of the real editor window, worked with the mouse and the keys: the size box of
// a text panel, the add-watermark list, and scrolling a stack of panels taller than the pane.
#include "AppDelegateFixture.h"

#include "app/KVMainEditorViewController.h"
#include "controls/KVButtonCell.h"
#include "controls/KVComboBox.h"
#include "controls/KVScroller.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCellView.h"
#include "panels/KVWatermarkTextTableCellView.h"
#include "panels/KVWatermarkTypePopover.h"
#include "panels/KVWatermarksTableViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

class OptionsPaneEndToEnd : public AppDelegateFixture
{
protected:
    /// The window shown with the watermarks in the options pane, none selected.
    void showWatermarks(const KVWatermarkList &watermarks)
    {
        delegate->settings().watermarks = watermarks;
        if (!window().isVisible()) {
            window().resize(1400, 900);
            window().show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        }
        editor().showAppliedPreset();
    }
    static std::shared_ptr<KVWatermark> textMark(double fontSize)
    {
        auto mark = std::make_shared<KVWatermark>();
        mark->setFontName(QStringLiteral("LiberationSans"));
        mark->setFontSize(fontSize);
        return mark;
    }
    KVMainEditorViewController &editor() { return *delegate->mainEditorVC(); }
    KVTableView &table() { return *editor().tableViewOptions(); }
    KVWatermarkTextTableCellView *textCell(qint64 row)
    {
        return dynamic_cast<KVWatermarkTextTableCellView *>(table().viewAtRow(row));
    }
};

} // namespace

// A stored size with a fraction (set on the canvas) shows in whole pixels; what the user types
// is stored whenever it differs, also the number the box shows, while leaving the box untouched
// keeps the fraction.
TEST_F(OptionsPaneEndToEnd, ATypedFontSizeIsStoredWhenItDiffersFromTheStoredOne)
{
    struct Case
    {
        const char *name;
        std::function<void(QLineEdit *)> act;
        double stored;
        const char *shown = "48";
    };
    auto type = [](const char *text, Qt::Key end) {
        return [text, end](QLineEdit *box) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(text));
            QTest::keyClick(box, end);
        };
    };
    const QList<Case> cases = {
        {"the number shown, typed and confirmed", type("48", Qt::Key_Return), 48},
        {"the number shown, typed and left by Tab", type("48", Qt::Key_Tab), 48},
        {"another number", type("30", Qt::Key_Return), 30, "30"},
        {"confirmed without typing", [](QLineEdit *box) { QTest::keyClick(box, Qt::Key_Return); }, 48.6},
        {"left by Tab without typing", [](QLineEdit *box) { QTest::keyClick(box, Qt::Key_Tab); }, 48.6},
    };
    for (const Case &c : cases) {
        const std::shared_ptr<KVWatermark> mark = textMark(48.6);
        showWatermarks({mark});
        KVWatermarkTextTableCellView *cell = textCell(0);
        ASSERT_TRUE(cell) << c.name;
        QLineEdit *box = cell->comboBoxFontSize()->lineEdit();
        ASSERT_EQ(box->text(), QStringLiteral("48")) << c.name;
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus()) << c.name;

        c.act(box);

        EXPECT_EQ(mark->fontSize(), c.stored) << c.name;
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.name;
    }
}

// The list in the add-watermark popover has a margin above and below its rows; a click there is
// a click on no row, which adds a watermark of the default text kind.
TEST_F(OptionsPaneEndToEnd, AClickInTheTypeListsMarginAddsATextWatermark)
{
    const struct
    {
        const char *name;
        std::function<QPoint(const QWidget &)> where;
    } cases[] = {
        {"top margin", [](const QWidget &list) { return QPoint(list.width() / 2, 1); }},
        {"bottom margin", [](const QWidget &list) { return QPoint(list.width() / 2, list.height() - 2); }},
    };
    for (const auto &c : cases) {
        auto image = std::make_shared<KVWatermark>();
        image->setType(KVWatermarkType::image);
        showWatermarks({image});
        auto *cell = dynamic_cast<KVWatermarkCellView *>(table().viewAtRow(0));
        ASSERT_TRUE(cell) << c.name;
        QTest::mouseClick(cell->btnAddWatermark(), Qt::LeftButton);
        ASSERT_TRUE(cell->popover()->isShown()) << c.name;
        KVWatermarksTableViewController *list = cell->popover()->list();
        ASSERT_EQ(list->childAt(c.where(*list)), nullptr) << c.name << ": the point lies on no row";

        QTest::mouseClick(list, Qt::LeftButton, {}, c.where(*list));

        const KVWatermarkList &stack = delegate->settings().watermarks;
        ASSERT_EQ(stack.size(), 2) << c.name;
        EXPECT_EQ(stack.at(1)->type(), KVWatermarkType::text) << c.name;
        EXPECT_FALSE(cell->popover()->isShown()) << c.name;
    }
}

// Panels taller than the pane scroll under a slim dark scroller laid over the pane's right margin,
// beside the panels; the pane keeps its whole width for them.
TEST_F(OptionsPaneEndToEnd, ATallStackOfPanelsScrollsUnderTheSlimScroller)
{
    KVWatermarkList stack;
    for (int i = 0; i < 10; ++i)
        stack << textMark(40);
    showWatermarks(stack);
    ASSERT_TRUE(testsupport::waitUntil([&] { return table().verticalScrollBar()->maximum() > 0; }));
    EXPECT_FALSE(table().verticalScrollBar()->isVisible()) << "no stock scroll bar beside the panels";
    EXPECT_EQ(table().viewport()->width(), table().width());
    const QList<KVScroller *> scrollers = table().findChildren<KVScroller *>();
    ASSERT_EQ(scrollers.size(), 1);
    KVScroller *scroller = scrollers.first();
    EXPECT_TRUE(scroller->isVisible());
    EXPECT_EQ(scroller->geometry().right(), table().width() - 1);
    const KVOptionsTableRowView *row = table().rowViewAtRow(0);
    EXPECT_GE(scroller->geometry().left(), row->x() + 317) << "the scroller lies beside the panels";

    const QPointF at(150, 200);
    QWheelEvent wheel(at, table().viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table().viewport(), &wheel);
    EXPECT_GT(table().verticalScrollBar()->value(), 0);
    EXPECT_EQ(scroller->value(), table().verticalScrollBar()->value());

    const int wheeled = table().verticalScrollBar()->value();
    QTest::mouseClick(scroller, Qt::LeftButton, {}, QPoint(5, scroller->height() - 3));
    EXPECT_GT(table().verticalScrollBar()->value(), wheeled) << "a click below the knob scrolls down";
}
