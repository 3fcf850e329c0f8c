/*
 * Shared fixtures for the grid tests. RecordingDelegate serves fixed-size plain widgets and turns
 * each grid callback into a text line or a counter. Strip puts a BCCollectionViewTCX in a scroll
 * area with both scroll bars hidden, attaches the delegate, then sets the layout mode and size.
 * settle() pumps the grid's layout manager and the event loop, and load() and scrollTo() call it
 * so that tests read finished layouts. Strip::load's count argument is passed through
 * numberedItems, so item k shows as the string "k".
 */
#pragma once

#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "gallery/BCCollectionViewTCX.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace gridtest {

/// A delegate that hands out plain item widgets of a fixed cell size and writes down what the
/// grid tells it, one line per call ("show 3", "select 2", "mark 4 from 2", ...).
class RecordingDelegate : public BCCollectionViewTCXDelegate
{
public:
    // The size handed to the grid for every cell. Tests change it before load() to get other
    // layouts.
    QSizeF cell {45, 34};
    QStringList log;
    // Counts the widgets made, so a test can tell reused widgets from new ones. It also numbers
    // their object names.
    int created = 0;
    int selectionNotices = 0;
    QString typed;
    // Starts at -2 so that "no menu yet" is distinguishable from a menu for empty space, which
    // arrives as -1.
    qint64 menuIndex = -2;
    int menus = 0;

    QSizeF cellSizeForCollectionView(BCCollectionView *) override { return cell; }
    QWidget *reusableViewControllerForCollectionView(BCCollectionView *) override
    {
        // Being transparent for mouse events, the item lets presses and clicks reach the grid
        // itself, which does the hit testing.
        auto *item = new QWidget;
        item->setObjectName(QStringLiteral("item%1").arg(created++));
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        return item;
    }
    void collectionViewWillShowViewController(
        BCCollectionView *, QWidget *, const QVariant &, qint64 index) override
    {
        log << QStringLiteral("show %1").arg(index);
    }
    void collectionViewViewControllerBecameInvisible(BCCollectionView *, QWidget *) override
    {
        log << "invisible";
    }
    void collectionViewDidSelectItem(BCCollectionView *, const QVariant &item, QWidget *) override
    {
        log << QStringLiteral("select %1").arg(item.toString());
    }
    void collectionViewDidDeselectItem(BCCollectionView *, const QVariant &item, QWidget *) override
    {
        log << QStringLiteral("deselect %1").arg(item.toString());
    }
    void collectionViewSelectionDidChange(BCCollectionView *) override { ++selectionNotices; }
    bool collectionViewDidInvertMarkedItem(
        BCCollectionView *, const QVariant &, qint64 index, QWidget *) override
    {
        log << QStringLiteral("invert %1").arg(index);
        return true;
    }
    void collectionViewDidMarkedItemAsOriginalItem(
        BCCollectionView *, const QVariant &, qint64 index, const QVariant &original, QWidget *) override
    {
        log << QStringLiteral("mark %1 from %2").arg(index).arg(original.toString());
    }
    void collectionViewTypeSelectWithString(BCCollectionView *, const QString &string) override
    {
        typed = string;
    }
    void collectionViewShowMenuForItemAtIndex(
        BCCollectionView *, qint64 index, const QPoint &, QWidget *) override
    {
        menuIndex = index;
        ++menus;
    }

    /// The lines logged that start with `prefix`, the prefix removed.
    QStringList entries(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : log) {
            // Matching the prefix plus a space keeps, for example, "mark" from matching other
            // words that begin with it. For "show 3", entries("show") yields "3".
            if (line.startsWith(prefix + QLatin1Char(' ')))
                found << line.mid(prefix.size() + 1);
        }
        return found;
    }
};

/// Items "0", "1", ... as the grid's content.
inline QVariantList numberedItems(int count)
{
    QVariantList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i);
    return items;
}

/// Lets every pending layout and queued call run, as often as they start new ones.
inline void settle(BCCollectionView *grid)
{
    // The loop runs a fixed 20 rounds because finishing a layout can post events that start
    // another. Each round waits for the layout worker, then delivers posted events, then processes
    // everything else.
    for (int round = 0; round < 20; ++round) {
        grid->layoutManager()->waitUntilIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

/// A grid inside a scroll area of the given viewport size, shown off screen.
struct Strip
{
    // After setWidget the scroll area owns the grid, so `grid` is a non-owning pointer that the
    // area deletes.
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    BCCollectionViewTCX *grid = new BCCollectionViewTCX;
    RecordingDelegate delegate;

    Strip(int width, int height, int mode = 0)
    {
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(grid);
        area->resize(width, height);
        grid->setDelegate(&delegate);
        // Mode 0 is the single-strip layout and mode 1 the row layout, as the layout tests use
        // them.
        grid->setViewLayoutConstraint(mode);
        grid->resize(width, height);
        area->show();
        settle(grid);
    }
    // The destructor body runs before members are destroyed, and `delegate` is destroyed before
    // `area` deletes the grid. Detaching here keeps the grid from calling a delegate that is
    // already gone.
    ~Strip() { grid->setDelegate(nullptr); }

    void load(int count, bool emptyCaches = false)
    {
        // `emptyCaches` true makes the grid drop its reusable widgets rather than keep them for
        // the new items.
        grid->reloadDataWithItems(numberedItems(count), {}, emptyCaches);
        settle(grid);
    }
    void scrollTo(int x)
    {
        area->horizontalScrollBar()->setValue(x);
        settle(grid);
    }
};

} // namespace gridtest
