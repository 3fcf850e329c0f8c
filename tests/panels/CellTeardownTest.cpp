// Cells taken down while one of their fields holds an edit: the field loses the focus as the cell
// goes, and its end of editing must not reach a handler of a cell that is half destroyed.

#include "OptionsFixture.h"

#include "panels/KVFormatOptionsTableCellView.h"
#include "panels/KVWatermarkImageOptionsTableCellView.h"
#include "panels/KVWatermarkTextTableCellView.h"
#include "panels/KVWmScriptAndDateTableCellView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace optionsfixture;

namespace {

/// A cell of kind `Cell`, showing the host's last watermark when it is a watermark cell.
template<typename Cell>
std::unique_ptr<QWidget> makeCell(FakeHost &host)
{
    auto cell = std::make_unique<Cell>(host);
    if constexpr (std::is_base_of_v<KVWatermarkCellView, Cell>)
        cell->setAssociatedWatermark(host.marks.last());
    return cell;
}

/// The cell's line edit of that name, or the editable box of a combo box of that name.
QLineEdit *fieldNamed(QWidget &cell, const char *name)
{
    if (auto *box = cell.findChild<QComboBox *>(QLatin1String(name)))
        return box->lineEdit();
    return cell.findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

// The edit goes with the cell: nothing is written or announced once the cell's destruction began.
TEST(CellTeardown, AnEditPendingWhenTheCellGoesIsDroppedWithIt)
{
    const auto mark = [](const FakeHost &host) -> const KVWatermark & { return *host.marks.last(); };
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>(FakeHost &)> make;
        const char *field;
        std::function<QString(const FakeHost &)> value;
    } cases[] = {
        {"opacity of a text mark", makeCell<KVWatermarkTextTableCellView>, "textFieldOpacity",
            [&](const FakeHost &host) { return QString::number(mark(host).opacity()); }},
        {"font size of a text mark", makeCell<KVWatermarkTextTableCellView>, "comboBoxFontSize",
            [&](const FakeHost &host) { return QString::number(mark(host).fontSize()); }},
        {"script text", makeCell<KVWmScriptAndDateTableCellView>, "textFieldScriptText",
            [&](const FakeHost &host) { return mark(host).text(); }},
        {"width of an image mark", makeCell<KVWatermarkImageOptionsTableCellView>, "textFieldImageWidth",
            [&](const FakeHost &host) { return QString::number(mark(host).imageWidth().value_or(-1)); }},
        {"JPEG quality", makeCell<KVFormatOptionsTableCellView>, "textFieldQuality",
            [](const FakeHost &host) { return QString::number(host.format.quality); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.addWatermark(KVWatermarkType::script);
        std::unique_ptr<QWidget> cell = c.make(host);
        cell->show();
        cell->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(cell.get()));
        QLineEdit *field = fieldNamed(*cell, c.field);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("7"));
        ASSERT_TRUE(field->hasFocus());
        const QString before = c.value(host);

        PostLog log({rawValue(KVNotification::watermarkSettingsDidChange),
            rawValue(KVNotification::bulkSettingsDidChange),
            rawValue(KVNotification::selectedSettingsDidChange)});
        cell.reset();
        EXPECT_EQ(c.value(host).toStdString(), before.toStdString());
        EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u' ').toStdString();
    }
}
