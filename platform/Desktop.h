#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

/// Opaque window id; kNoWindow stands for "none".
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

/// What kind of top-level window this is. Only Normal and Dialog windows can show a game;
/// Other covers desktops, docks, panels, tooltips, menus and notifications.
enum class WindowKind { Normal, Dialog, Other };

/// Physical mouse buttons. Mapping the user's primary/secondary button onto them (the
/// swapped-buttons setting) is the caller's job.
enum class MouseButton { Left, Right, Middle };

/// The keys the companion ever sends: the browser's zoom reset is Control+0.
enum class Key { Control, Digit0 };

/// A 24-bit picture of a screen rectangle: blue-green-red bytes, rows stored bottom-up
/// (row 0 of `bits` is the bottom row), each row padded to a multiple of 4 bytes.
struct Image24 {
    int width = 0;
    int height = 0;
    int stride = 0;  ///< bytes per row, a multiple of 4
    std::vector<std::uint8_t> bits;
};

/// The windowing system as the screen reader and the input layer see it. Every query on a
/// window that has gone away answers as for "none" (false, empty, std::nullopt, kNoWindow);
/// no call throws.
class Desktop {
public:
    virtual ~Desktop() = default;

    // --- windows ---------------------------------------------------------------------------
    /// Top-level windows, topmost first. Empty when none can be listed.
    virtual std::vector<WindowId> TopLevelWindows() const = 0;
    /// Whether the id names an existing window.
    virtual bool IsWindow(WindowId window) const = 0;
    /// Whether the window is mapped/shown. False for a vanished window.
    virtual bool IsVisible(WindowId window) const = 0;
    /// Whether the window is minimised (iconic, hidden by the window manager). False when gone.
    virtual bool IsMinimised(WindowId window) const = 0;
    /// Window class name (X11: the class part of WM_CLASS). Empty when gone or unset.
    virtual std::string ClassName(WindowId window) const = 0;
    /// The instance part of WM_CLASS on X11 (the program's resource name, such as "Navigator"
    /// for Firefox); empty where the windowing system has no such name, or when gone or unset.
    virtual std::string InstanceName(WindowId window) const = 0;
    /// Window title, UTF-8. Empty when gone or unset.
    virtual std::string Title(WindowId window) const = 0;
    /// Kind of a top-level window; Other when gone.
    virtual WindowKind Kind(WindowId window) const = 0;
    /// Outer rectangle (frame included) in screen coordinates; right and bottom exclusive.
    /// std::nullopt when the window is gone.
    virtual std::optional<Rect> OuterRect(WindowId window) const = 0;
    /// Screen position of the client area's top-left corner; std::nullopt when gone.
    virtual std::optional<Point> ClientOrigin(WindowId window) const = 0;
    /// Parent window, DesktopWindow() for a top-level window, kNoWindow when gone.
    virtual WindowId Parent(WindowId window) const = 0;
    /// The root (desktop) window.
    virtual WindowId DesktopWindow() const = 0;
    /// The deepest visible window at a screen point; kNoWindow when none.
    virtual WindowId WindowAt(Point screen) const = 0;
    /// All descendants of a window, depth first. Empty when gone.
    virtual std::vector<WindowId> Descendants(WindowId window) const = 0;
    /// The foreground (active) top-level window; kNoWindow when none.
    virtual WindowId Foreground() const = 0;
    /// Asks for the window to become the foreground window. False when it is gone.
    virtual bool BringToFront(WindowId window) = 0;
    /// Moves and resizes a window to an outer rectangle in screen coordinates. False when gone.
    virtual bool MoveWindow(WindowId window, const Rect& outer) = 0;
    /// Whether the window belongs to this process (it is never a game window).
    virtual bool IsOwnWindow(WindowId window) const = 0;

    // --- capture ---------------------------------------------------------------------------
    /// Copies width x height screen pixels from `topLeft` into `out`. Pixels outside the
    /// screen come back black. False (and `out` empty) when nothing could be captured.
    virtual bool Capture(Point topLeft, int width, int height, Image24& out) const = 0;
    /// Copies width x height pixels of the screen rectangle at `topLeft` as `window` itself
    /// shows them: from the window's own contents where the windowing system lets them be
    /// read (a part covered by another window then still shows the window, where the system
    /// keeps that part), else from the screen. Pixels of the rectangle that the window does
    /// not cover may be black. False (and `out` empty) when the window is gone or not shown,
    /// or nothing could be captured; never a picture of something else instead.
    /// The default reads the screen.
    virtual bool CaptureWindow(WindowId window, Point topLeft, int width, int height,
                               Image24& out) const {
        if (!IsVisible(window)) {
            out = Image24{};
            return false;
        }
        return Capture(topLeft, width, height, out);
    }

    // --- input -----------------------------------------------------------------------------
    /// Whether synthesised input reaches other programs' windows now. False where the
    /// windowing system has nothing to send it through (X without XTEST; XWayland whose
    /// compositor gave it no seat, which a synthesised event would bring down); the input
    /// calls below then send nothing, and no click may count as made.
    virtual bool CanSendInput() const { return true; }
    /// Moves the pointer to a screen point.
    virtual void MovePointer(Point screen) = 0;
    /// Presses or releases a physical mouse button where the pointer is.
    virtual void SendButton(MouseButton button, bool down) = 0;
    /// Between these two, no other program's request is carried out (X: the server is
    /// grabbed), so what a last look before a press found still holds when the press lands: a
    /// window moved by its manager in between would otherwise take the press at a point
    /// nobody checked. Kept to milliseconds; a port that cannot do it does nothing.
    virtual void BeginExclusive() {}
    virtual void EndExclusive() {}
    /// Presses or releases a key.
    virtual void SendKey(Key key, bool down) = 0;
    /// Current pointer position in screen coordinates.
    virtual Point CursorPos() const = 0;
    /// Whether a physical mouse button is held down at this moment.
    virtual bool IsButtonDown(MouseButton button) const = 0;
    /// Whether any of the three physical buttons is held down at this moment: one question
    /// where a port can answer it at once.
    virtual bool IsAnyButtonDown() const {
        return IsButtonDown(MouseButton::Left) || IsButtonDown(MouseButton::Right) ||
               IsButtonDown(MouseButton::Middle);
    }
    /// Whether the user has swapped the primary and secondary mouse buttons.
    virtual bool ButtonsSwapped() const = 0;
    /// Size of the primary screen in pixels.
    virtual Size ScreenSize() const = 0;
    /// Logical dots per inch of the screen (96 when unknown).
    virtual int Dpi() const = 0;
};

}  // namespace platform
