/*
 * Fills a FakeHost with five watermarks covering all four kinds, text twice, and lays them out as
 * a 332-wide sidebar table. It then checks that each visible direct child of every row lies inside
 * that row. Only row 0 may show the title label and the add button, and only in its 24-pixel title
 * strip. A row whose view is null is skipped. With KORVANE_SCREENSHOT_DIR set, two pictures are
 * saved: one in the current palette and one in a dark palette.
 */
#include "OptionsFixture.h"

#include "model/KVFontList.h"
#include "panels/KVFontListModel.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableView.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

// Every watermark panel at its fixed row height in a sidebar of the real width: each visible
// control lies inside the panel (the title and the add button in the first row's title bar). With
// KORVANE_SCREENSHOT_DIR set, the sidebar's picture is saved there, in the application palette
// and in a dark one.
TEST(WatermarkSidebarLayout, EveryVisibleControlOfEveryWatermarkPanelFitsItsRow)
{
    // The shared font list is filled only if an earlier test has not already filled it.
    if (!KVFontListModel::shared().isBuilt())
        KVFontListModel::shared().setItems(KVFontList::build(platform::FontRegistry::shared()));
    FakeHost host;
    for (KVWatermarkType type : {KVWatermarkType::text, KVWatermarkType::image, KVWatermarkType::datestamp,
             KVWatermarkType::script, KVWatermarkType::text})
        host.addWatermark(type);
    // Index 3 is the script watermark, given text with a non-ASCII sign.
    host.marks.at(3)->setText(QStringLiteral("© Harbour Studio"));

    QWidget window;
    window.resize(332, 720);
    KVTableView table(&window);
    table.setGeometry(window.rect());
    KVOptionsTableController controller(host, &table);
    table.reloadData();
    table.selectRow(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // One row per watermark added above.
    ASSERT_EQ(table.numberOfRows(), 5);
    for (qint64 row = 0; row < table.numberOfRows(); ++row) {
        const QWidget *cell = table.viewAtRow(row);
        if (!cell)
            continue; // a kind whose panel is not registered
        SCOPED_TRACE(cell->objectName().toStdString() + " row " + std::to_string(row));
        // Only row 0 carries the title strip, so only its body starts 24 pixels down.
        const int top = row == 0 ? 24 : 0;
        const QRect body(15, top, 302, cell->height() - top);
        for (const QWidget *control : cell->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(cell) || control->parentWidget() != cell)
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            const bool titleBar = control->objectName() == QLatin1String("lblTitle")
                || control->objectName() == QLatin1String("btnAddWatermark");
            // A title-bar control showing in any later row fails here.
            EXPECT_TRUE(row == 0 || !titleBar) << "only the first row has a title bar";
            const QRect allowed = titleBar ? QRect(15, 0, 302, 24) : body;
            EXPECT_TRUE(allowed.contains(control->geometry()))
                << control->geometry().x() << "," << control->geometry().y() << " "
                << control->geometry().width() << "x" << control->geometry().height();
        }
    }

    if (const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        window.grab().save(folder + QStringLiteral("/sidebar-watermarks.png"));
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Button, QColor(60, 60, 60));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
        window.grab().save(folder + QStringLiteral("/sidebar-watermarks-dark.png"));
        // The application palette is then set to a default-constructed QPalette.
        QApplication::setPalette(QPalette());
    }
}
