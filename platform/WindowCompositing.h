#pragma once

#include <optional>

/// Whether the desktop composes windows, so that what a window leaves translucent shows what lies
/// behind it. Where nothing composes, a translucent window shows black or stale pixels, and a
/// translucent fill is better drawn opaque.
namespace platform::windowCompositing {

/// True when windows are composed: on X11 while a compositing manager owns the selection
/// `_NET_WM_CM_S<n>` of the display's screen (asked anew on each call, since one can start or stop
/// at any time); on Wayland always. The offscreen and minimal platforms, and anything unknown,
/// count as not composing. Main thread (it talks to the display).
bool isActive();

/// Makes `isActive` answer `active` instead of asking the display (none asks again). For tests.
void setActiveForTesting(std::optional<bool> active);

} // namespace platform::windowCompositing
