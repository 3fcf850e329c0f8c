#include "OptionsFixture.h"

#include "panels/KVOptionsTableController.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableView.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;

// Every settings panel at its fixed height in a sidebar of the real width: each visible control
// lies inside the panel's body (below the header strip, when the panel has one). With
// KORVANE_SCREENSHOT_DIR set, the sidebar's picture is saved there.
TEST(SidebarLayout, EveryVisibleControlOfEverySettingsPanelFitsItsPanel)
{
    FakeHost host;
    host.resize.setIsResizeEnabled(true);
    host.resize.resizeType = KVResizeType::freeSize;
    host.optimize.setIsOptimizeEnabled(true);
    host.format.setIsFormatEnabled(true);
    host.metadata.setIsMetadataEnabled(true);
    host.metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(5);
    host.rename.setIsRenameEnabled(true);
    host.rename.name = QStringLiteral("Harbour");
    host.rename.startingNumber = 1;

    QWidget window;
    window.resize(332, 640);
    KVTableView table(&window);
    table.setGeometry(window.rect());
    KVOptionsTableController controller(host, &table);
    table.reloadData();
    table.selectRow(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_EQ(table.numberOfRows(), 5);
    for (qint64 row = 0; row < table.numberOfRows(); ++row) {
        const KVOptionsTableRowView *rowView = table.rowViewAtRow(row);
        const QWidget *cell = table.viewAtRow(row);
        ASSERT_NE(cell, nullptr);
        SCOPED_TRACE(cell->objectName().toStdString());
        const int top = rowView->drawsHeader() ? 24 : 0;
        const QRect body(15, top, 302, cell->height() - top);
        for (const QWidget *control : cell->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(cell) || control->parentWidget() != cell)
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            const bool title = control->objectName() == QLatin1String("lblTitle");
            const QRect allowed = title ? QRect(15, 0, 302, 24) : body;
            EXPECT_TRUE(allowed.contains(control->geometry()))
                << control->geometry().x() << "," << control->geometry().y() << " "
                << control->geometry().width() << "x" << control->geometry().height();
        }
    }

    if (const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        window.grab().save(folder + QStringLiteral("/sidebar-settings.png"));
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Button, QColor(60, 60, 60));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        window.setPalette(dark);
        window.grab().save(folder + QStringLiteral("/sidebar-settings-dark.png"));
    }
}
