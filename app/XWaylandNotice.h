#pragma once

#include <string_view>

namespace app {

/// The companion reads and clicks only X clients. In a Wayland session a browser that runs as
/// a Wayland client is invisible to it, so when no game window turns up the user is told, once,
/// how to start the browser under XWayland.
namespace xwayland {

inline constexpr const char* kNoticeTitle = "Runevault Zindle: no game window";
inline constexpr const char* kNoticeText =
    "This is a Wayland session, and the companion sees only browsers that run under XWayland. "
    "Start Chromium with --ozone-platform=x11, or Firefox with MOZ_ENABLE_WAYLAND=0; "
    "or log in to an X11 session.";

/// Whether the notice is due now. `waylandDisplay` is the value of WAYLAND_DISPLAY ("" when
/// it is unset or empty: no Wayland session), `gameWindowFound` whether the last look found a
/// game window, `alreadyShown` whether this run has shown the notice before.
constexpr bool ShouldShowNotice(std::string_view waylandDisplay, bool gameWindowFound,
                                bool alreadyShown) {
    return !waylandDisplay.empty() && !gameWindowFound && !alreadyShown;
}

/// Said once a run when a game window is found but the desktop cannot send input to it
/// (Desktop::CanSendInput); the click gate refuses every click meanwhile.
inline constexpr const char* kNoInputTitle = "Runevault Zindle: clicks cannot be sent";
inline constexpr const char* kNoInputText =
    "The X server the game runs on has no pointer device to send clicks through (XWayland "
    "without a seat from its compositor). The companion reads the game and shows its hints, "
    "but it clicks nothing: play the hints by hand, or log in to an X11 session.";

}  // namespace xwayland

}  // namespace app
