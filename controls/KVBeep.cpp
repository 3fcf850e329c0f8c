/*
 * Keeps the replaceable beep function in a function-local static, and calls QApplication::beep
 * while that function is empty.
 */
#include "controls/KVBeep.h"

#include <QApplication>

namespace KVBeep {

namespace {
std::function<void()> &handler()
{
    static std::function<void()> current;
    return current;
}
} // namespace

void beep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

void setHandlerForTesting(std::function<void()> replacement)
{
    handler() = std::move(replacement);
}

} // namespace KVBeep
