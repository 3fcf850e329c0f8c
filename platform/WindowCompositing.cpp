/*
 * Decides whether windows are composed. A test override is consulted first; otherwise the answer
 * depends on the platform name. On xcb, the X server is asked whether any client owns the
 * compositing-manager selection of the default screen. Names starting with "wayland" always count
 * as composed, and every other platform counts as not composed.
 */
#include "platform/WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// While this holds a value, `isActive` returns it and never asks the display;
// `setActiveForTesting(std::nullopt)` clears it.
std::optional<bool> answerForTesting;

// Whether a compositing manager owns the screen's selection, the way the EWMH lets one find it.
bool x11ScreenIsComposited()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The selection name is built for the default screen: screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x11->display()));
    // only_if_exists is 1, so if no client ever created this atom the server answers
    // XCB_ATOM_NONE, and nothing can own it. The xcb replies are allocated with malloc and freed
    // through std::free. A null reply, meaning the request failed, counts as not composed.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

namespace platform::windowCompositing {

bool isActive()
{
    if (answerForTesting)
        return *answerForTesting;
    const QString platformName = QGuiApplication::platformName();
    if (platformName == u"xcb")
        return x11ScreenIsComposited();
    return platformName.startsWith(u"wayland");
}

void setActiveForTesting(std::optional<bool> active)
{
    answerForTesting = active;
}

} // namespace platform::windowCompositing
