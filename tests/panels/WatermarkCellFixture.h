#pragma once

#include "OptionsFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace optionsfixture {

/// A watermark cell of kind `Cell` showing a new watermark of `type`, appended to the host's
/// stack and set up by `prepare` before the cell is handed it, in a shown window.
template<typename Cell>
struct ShownWatermarkCell
{
    ShownWatermarkCell(
        FakeHost &host, KVWatermarkType type, const std::function<void(KVWatermark &)> &prepare = {})
        : cell(host)
    {
        host.addWatermark(type);
        mark = host.marks.last();
        if (prepare)
            prepare(*mark);
        cell.setAssociatedWatermark(mark);
        cell.show();
    }
    Cell cell;
    std::shared_ptr<KVWatermark> mark;
};

/// Chooses item `index` of a pop-up as a click in its list does.
inline void choose(QComboBox *popUp, int index)
{
    popUp->setCurrentIndex(index);
    Q_EMIT popUp->activated(index);
}

/// Replaces the field's text by typing `text` (an empty text clears it), then presses Return.
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace optionsfixture
