#pragma once

#include "controls/RBLPopover.h"
#include "panels/KVWatermarksTableViewController.h"

/// The add-watermark popover: the watermark type list in a popover with an arrow, shown below the
/// add button that opens it. It does not animate, closes on a press outside it or when the
/// application is switched away from, and also closes as soon as a watermark is added
/// ("userDidAddWatermark") or the options table scrolls ("settingsScrollViewDidScroll"). A click in
/// the list hands the new watermark to `appendWatermark`. Main thread only.
class KVWatermarkTypePopover : public RBLPopover
{
    Q_OBJECT
public:
    explicit KVWatermarkTypePopover(
        KVWatermarksTableViewController::AppendWatermark appendWatermark, QObject *parent = nullptr);
    ~KVWatermarkTypePopover() override;

    KVWatermarksTableViewController *list() const;

    /// Shows the list below `button` (pointing at it). Showing it again while it is shown only
    /// places it anew.
    void showBelow(QWidget *button);
    /// Closes it when it is shown.
    void closePopover();
};

/// Shows the type list below `button`, in the popover that belongs to that button (made on first
/// use, then reused, and destroyed with the button); new watermarks go to `appendWatermark`. The
/// editor's own add button uses this; each watermark panel keeps a popover of its own.
KVWatermarkTypePopover *showWatermarkTypePopover(
    QWidget *button, KVWatermarksTableViewController::AppendWatermark appendWatermark);
