#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tests/x11/ChildProcess.h"

struct _XDisplay;

namespace x11test {

/// A private Xvfb on a free display number (the server picks it: -displayfd), optionally
/// with openbox managing it. Everything it started ends with it.
class XServer {
public:
    struct Config {
        bool windowManager = false;
        int dpi = 96;
        /// Also publish the DPI as the desktop's font setting (the Xft.dpi X resource), as a
        /// desktop's settings daemon does; toolkits size their fonts, menus included, by it.
        bool fontDpi = false;
        int width = 1280;
        int height = 1024;
        /// Also run xcompmgr, a compositing manager: every top-level window is redirected off
        /// screen and composited, as under a desktop with effects.
        bool compositor = false;
    };

    static std::unique_ptr<XServer> Start(const Config& config, std::string& error);
    ~XServer();

    /// ":N"
    const std::string& DisplayName() const { return displayName_; }
    const Config& Settings() const { return config_; }
    /// Ends the X server at once, as a crash would.
    void KillServer();
    /// Ends the compositing manager (when one runs); the server unredirects its windows.
    void StopCompositor();

private:
    XServer() = default;
    Config config_;
    std::string displayName_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> windowManager_;
    std::optional<ChildProcess> compositor_;
};

/// The window's parent (None, 0, when the window is gone). Xlib's types by their own names
/// (Display is struct _XDisplay, Window an XID), so this header leaves Xlib's macros out.
unsigned long ParentOf(::_XDisplay* display, unsigned long window);

}  // namespace x11test
