#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/sim/Pixels.h"

namespace sim {

/// What a test says about a window when it adds one to the sim desktop.
struct WindowSpec {
    std::string className;
    /// The X11 instance name (first part of WM_CLASS); empty for a window without one.
    std::string instanceName;
    std::string title;
    platform::WindowKind kind = platform::WindowKind::Normal;
    /// Outer rectangle in screen coordinates, right and bottom exclusive. A child window is
    /// placed in screen coordinates too and moves with its parent afterwards.
    platform::Rect outer;
    /// Client origin relative to the outer top-left corner (the frame's left and top extents).
    platform::Point clientOffset;
    /// kNoWindow for a top-level window; otherwise the window this one lives inside.
    platform::WindowId parent = platform::kNoWindow;
    bool visible = true;
    bool minimised = false;
    /// A window of this process (the companion's own); children inherit it.
    bool ownProcess = false;
    /// The colour the window's pixels start with, and the colour of pixels it gains by growing.
    Rgb fill{255, 255, 255};
};

/// One piece of synthetic input that went through the Desktop interface.
struct InputEvent {
    enum class Type { Move, ButtonDown, ButtonUp, KeyDown, KeyUp };
    Type type = Type::Move;
    /// Move: where the pointer went (after clamping to the screen); otherwise where it was.
    platform::Point position;
    platform::MouseButton button = platform::MouseButton::Left;  ///< ButtonDown/ButtonUp only
    platform::Key key = platform::Key::Control;                  ///< KeyDown/KeyUp only
    /// The attached clock's tick count when the event was sent; empty without a clock.
    std::optional<std::uint32_t> timeMs;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// A button press as it reached the desktop: the physical button and the pointer position.
struct RecordedClick {
    platform::MouseButton button = platform::MouseButton::Left;
    platform::Point position;
    friend bool operator==(const RecordedClick&, const RecordedClick&) = default;
};

/// An in-memory desktop for tests: windows with pixel contents, z-order, foreground, a pointer
/// with physical button state, and a record of all synthetic input. The core sees it only as
/// a platform::Desktop; the methods after "control surface" are for tests alone.
///
/// Model: top-level windows are stacked topmost first; children are stacked among their
/// siblings, drawn inside their parent and clipped to it. A window is visible when it and all
/// its ancestors are shown; a minimised top-level window hides itself and its children from
/// capture and WindowAt. Pointer moves are clamped to the screen, as X servers do.
class SimDesktop : public platform::Desktop {
public:
    static constexpr platform::WindowId kDesktopWindowId = 1;
    /// Largest capture side accepted; larger requests fail instead of allocating without end.
    static constexpr int kMaxCaptureSide = 16384;

    explicit SimDesktop(platform::Size screenSize = {1280, 1024});

    // --- platform::Desktop -----------------------------------------------------------------
    std::vector<platform::WindowId> TopLevelWindows() const override;
    bool IsWindow(platform::WindowId window) const override;
    bool IsVisible(platform::WindowId window) const override;
    bool IsMinimised(platform::WindowId window) const override;
    std::string ClassName(platform::WindowId window) const override;
    std::string InstanceName(platform::WindowId window) const override;
    std::string Title(platform::WindowId window) const override;
    platform::WindowKind Kind(platform::WindowId window) const override;
    std::optional<platform::Rect> OuterRect(platform::WindowId window) const override;
    std::optional<platform::Point> ClientOrigin(platform::WindowId window) const override;
    platform::WindowId Parent(platform::WindowId window) const override;
    platform::WindowId DesktopWindow() const override;
    platform::WindowId WindowAt(platform::Point screen) const override;
    std::vector<platform::WindowId> Descendants(platform::WindowId window) const override;
    platform::WindowId Foreground() const override;
    /// Raises the window's top-level window to the top, restores it if minimised and makes it
    /// the foreground window. Recorded in BringToFrontRequests().
    bool BringToFront(platform::WindowId window) override;
    /// Moves and resizes; contents keep their top-left corner, new area gets the fill colour.
    bool MoveWindow(platform::WindowId window, const platform::Rect& outer) override;
    bool IsOwnWindow(platform::WindowId window) const override;
    bool Capture(platform::Point topLeft, int width, int height,
                 platform::Image24& out) const override;
    void MovePointer(platform::Point screen) override;
    /// Presses or releases a physical button; the button stays down until released, as on a
    /// real desktop, so IsButtonDown sees synthetic presses too.
    void SendButton(platform::MouseButton button, bool down) override;
    void SendKey(platform::Key key, bool down) override;
    platform::Point CursorPos() const override;
    bool IsButtonDown(platform::MouseButton button) const override;
    bool ButtonsSwapped() const override;
    bool CanSendInput() const override;
    platform::Size ScreenSize() const override;
    int Dpi() const override;

    // --- control surface: windows ----------------------------------------------------------
    /// Adds a window on top of its siblings. kNoWindow when spec.parent is set but is not a
    /// window of this desktop, or the rectangle has a negative size.
    platform::WindowId AddWindow(const WindowSpec& spec);
    /// Destroys a window and all its descendants; their ids are never reused.
    bool DestroyWindow(platform::WindowId window);
    /// Copies a picture into the window's pixels, top-left aligned; the part of the picture
    /// beyond the window is dropped, the part of the window beyond the picture is kept.
    bool SetContents(platform::WindowId window, const platform::Image24& picture);
    /// Paints a rectangle in window coordinates (right and bottom exclusive), clipped to the
    /// window.
    bool FillRect(platform::WindowId window, const platform::Rect& windowRect, Rgb colour);
    /// The window's own pixel at a point in window coordinates (ignores what covers it).
    std::optional<Rgb> WindowPixel(platform::WindowId window, platform::Point windowPoint) const;
    /// Moves a window to a new outer top-left corner in screen coordinates, keeping its size.
    bool MoveTo(platform::WindowId window, platform::Point topLeft);
    /// Puts a window on top of its siblings without activating it.
    bool Raise(platform::WindowId window);
    /// Puts a window below all its siblings.
    bool Lower(platform::WindowId window);
    /// Minimises or restores a top-level window; minimising the foreground window leaves no
    /// foreground window.
    bool SetMinimised(platform::WindowId window, bool minimised);
    /// Shows or hides a window; hiding the foreground window leaves no foreground window.
    bool SetVisible(platform::WindowId window, bool visible);
    /// Makes a window the foreground window without raising it (kNoWindow clears it). A child
    /// stands for its top-level window.
    bool SetForeground(platform::WindowId window);
    bool SetTitle(platform::WindowId window, const std::string& title);
    /// Every window BringToFront was asked for, in order (gone windows included).
    const std::vector<platform::WindowId>& BringToFrontRequests() const;

    // --- control surface: pointer, input and screen ---------------------------------------
    /// The user moves the mouse: not recorded as synthetic input. Clamped to the screen.
    void SetCursorPos(platform::Point screen);
    /// The user presses or releases a physical button: not recorded as synthetic input.
    void PressUserButton(platform::MouseButton button, bool down);
    void SetButtonsSwapped(bool swapped);
    /// Whether synthesised input can reach the windows (CanSendInput); true at start.
    void SetInputReaches(bool reaches);
    /// Everything sent through MovePointer, SendButton and SendKey, oldest first.
    const std::vector<InputEvent>& RecordedInput() const;
    /// The button-down events of RecordedInput(), with where they landed.
    std::vector<RecordedClick> RecordedClicks() const;
    void ClearRecordedInput();
    /// Called after each synthetic event is recorded, so a test can make a window react.
    void SetInputListener(std::function<void(const InputEvent&)> listener);
    /// The clock whose tick count stamps recorded input; nullptr detaches it.
    void AttachClock(const platform::Clock* clock);
    void SetScreenSize(platform::Size size);
    void SetDpi(int dpi);
    /// The colour of screen pixels that no window covers.
    void SetBackground(Rgb colour);

private:
    struct Window {
        WindowSpec spec;
        platform::Point offset;  ///< outer top-left relative to the parent's (screen for top-level)
        int width = 0;
        int height = 0;
        std::vector<Rgb> pixels;                 ///< width * height, top row first
        std::vector<platform::WindowId> children;  ///< topmost first
    };

    const Window* Find(platform::WindowId window) const;
    Window* Find(platform::WindowId window);
    std::vector<platform::WindowId>* SiblingsOf(platform::WindowId window);
    platform::Point ScreenOrigin(platform::WindowId window) const;
    platform::WindowId TopLevelOf(platform::WindowId window) const;
    bool IsShown(platform::WindowId window) const;
    void ClearForegroundIfWithin(platform::WindowId window);
    void AppendDescendants(platform::WindowId window,
                           std::vector<platform::WindowId>& out) const;
    platform::WindowId DeepestAt(const std::vector<platform::WindowId>& stack,
                                 platform::Point screen, const platform::Rect& clip) const;
    /// Draws a window and its children into `out`, a picture of the screen rectangle `area`
    /// (top-left origin, rows stored bottom-up), clipped to `clip`.
    void Paint(platform::WindowId window, const platform::Rect& clip, const platform::Rect& area,
               platform::Image24& out) const;
    void Record(InputEvent event);
    platform::Point ClampToScreen(platform::Point point) const;

    std::map<platform::WindowId, Window> windows_;
    std::vector<platform::WindowId> topLevel_;  ///< topmost first
    platform::WindowId nextId_ = 0x100;
    platform::WindowId foreground_ = platform::kNoWindow;
    std::vector<platform::WindowId> frontRequests_;

    platform::Point cursor_;
    std::array<bool, 3> buttonsDown_{};
    bool buttonsSwapped_ = false;
    bool inputReaches_ = true;
    std::vector<InputEvent> recorded_;
    std::function<void(const InputEvent&)> inputListener_;
    const platform::Clock* clock_ = nullptr;

    platform::Size screenSize_;
    int dpi_ = 96;
    Rgb background_{58, 110, 165};  // a plain desktop blue, unlike black off-screen
};

}  // namespace sim
