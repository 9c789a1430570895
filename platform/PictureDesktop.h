#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace platform {

/// A desktop made of one picture: a single browser window, the size of the picture, fills
/// the whole screen and shows it. The screen reader reads pictures that were captured earlier
/// through it (the calibration's read-back, `zindle-tool read`) exactly as it reads the live
/// desktop. Nothing is pressed or moved: input goes nowhere, and the window stays where it
/// is. Answers for any other window id as for a window that is gone.
class PictureDesktop : public Desktop {
public:
    /// The window's id (any id but 0 and the root's would do).
    static constexpr WindowId kWindowId = 0x50494354;
    static constexpr WindowId kRootWindowId = 1;
    /// Largest capture side accepted; larger requests fail instead of allocating without end.
    static constexpr int kMaxCaptureSide = 16384;

    /// Shows `picture` (24-bit rows bottom-up, as Image24 says) in the window, which takes its
    /// size; the screen is as large. A malformed picture shows nothing: no window is listed.
    void Show(const Image24& picture);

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
    /// The window stays where the picture puts it: false.
    bool MoveWindow(WindowId window, const Rect& outer) override;
    bool IsOwnWindow(WindowId window) const override;
    /// The picture's pixels; black beyond it.
    bool Capture(Point topLeft, int width, int height, Image24& out) const override;
    void MovePointer(Point screen) override;
    void SendButton(MouseButton button, bool down) override;
    void SendKey(Key key, bool down) override;
    Point CursorPos() const override;
    bool IsButtonDown(MouseButton button) const override;
    bool ButtonsSwapped() const override;
    Size ScreenSize() const override;
    int Dpi() const override;

private:
    bool Shown(WindowId window) const { return window == kWindowId && picture_.width > 0; }

    Image24 picture_;
};

}  // namespace platform
