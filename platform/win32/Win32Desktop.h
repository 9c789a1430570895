#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace platform::win32 {

/// How far the process's DPI awareness got at start-up, best first.
enum class DpiAwareness { PerMonitorV2, PerMonitor, System, Unaware };

/// Makes the process DPI aware, trying per-monitor v2, then per-monitor, then system-wide
/// awareness. A refusal because the process is already aware (a manifest, or an earlier
/// call) counts as success at the level the process already has. Call once, before the first
/// window is made.
DpiAwareness EnableDpiAwareness();

/// The real desktop on Windows, through the user and GDI services of the calling thread.
///
/// Window ids are window handles. Top-level windows come from EnumWindows, which lists them in
/// z-order, topmost first. Parent of a top-level window is the desktop window. WindowAt gives
/// the deepest child window at the point, as WindowFromPoint does; callers climb Parent to its
/// top-level window.
///
/// Outer rectangles are the visible frame: the extended frame bounds where the desktop window
/// manager gives them (Windows Vista on), else the window rectangle, which on Windows 10 and
/// later includes the invisible resize borders of about 7 pixels each side and is exactly
/// the visible frame on earlier systems and under Wine. MoveWindow takes the same rectangle and
/// adds the invisible borders back.
///
/// Capture copies from the screen's device context (BitBlt, with layered windows included)
/// into a 24-bit DIB section; points are in virtual-screen coordinates, so monitors left of or
/// above the primary one have negative coordinates.
///
/// Input goes through SendInput as physical buttons; the system applies the user's
/// swapped-buttons setting to them as it does for a real mouse. Pointer moves are absolute
/// over the virtual desktop, with the normalised coordinate chosen so that the pointer lands
/// on the exact pixel. Used from one thread only.
class Win32Desktop final : public Desktop {
public:
    Win32Desktop();
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    std::vector<WindowId> TopLevelWindows() const override;
    bool IsWindow(WindowId window) const override;
    bool IsVisible(WindowId window) const override;
    bool IsMinimised(WindowId window) const override;
    std::string ClassName(WindowId window) const override;
    std::string InstanceName(WindowId window) const override;
    std::string Title(WindowId window) const override;
    WindowKind Kind(WindowId window) const override;
    std::optional<Rect> OuterRect(WindowId window) const override;
    std::optional<Point> ClientOrigin(WindowId window) const override;
    WindowId Parent(WindowId window) const override;
    WindowId DesktopWindow() const override;
    WindowId WindowAt(Point screen) const override;
    std::vector<WindowId> Descendants(WindowId window) const override;
    WindowId Foreground() const override;
    bool BringToFront(WindowId window) override;
    bool MoveWindow(WindowId window, const Rect& outer) override;
    bool IsOwnWindow(WindowId window) const override;

    bool Capture(Point topLeft, int width, int height, Image24& out) const override;

    void MovePointer(Point screen) override;
    void SendButton(MouseButton button, bool down) override;
    void SendKey(Key key, bool down) override;
    Point CursorPos() const override;
    bool IsButtonDown(MouseButton button) const override;
    bool ButtonsSwapped() const override;
    Size ScreenSize() const override;
    int Dpi() const override;

    /// The id of the process that owns `window`; nullopt when the window is gone.
    std::optional<long> ProcessOf(WindowId window) const;

    /// The last failure, naming the call (e.g. "BitBlt: error 6").
    const std::string& LastError() const { return lastError_; }

    /// Largest number of windows read from one enumeration.
    static constexpr std::size_t kMaxWindows = 4096;
    /// Longest title or class read, in UTF-16 units.
    static constexpr int kMaxTextUnits = 32768;

private:
    void Remember(const char* call) const;

    mutable std::string lastError_;
};

/// The normalised absolute coordinate (0..65535) that SendInput maps onto pixel `offset` of
/// a span `extent` pixels long: the system takes pixel = coordinate * extent / 65536, rounded
/// down, so the smallest coordinate of the pixel is chosen, rounded up.
int NormalisedCoordinate(int offset, int extent);

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(const wchar_t* text, std::size_t length);

}  // namespace platform::win32
