#pragma once

#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "image/CxImage.h"

namespace screen {

/// The capture of the game window, taken once per area search (RefreshWindowCapture) and
/// cropped by every later read of that tick, so a tick grabs the screen only once. Crops show
/// the screen at the last refresh, not at the moment of the crop. Main thread only.
class WindowCapture {
public:
    explicit WindowCapture(const platform::Desktop& desktop) : desktop_(&desktop) {}

    const platform::Desktop& Desktop() const { return *desktop_; }
    /// The window the capture was taken of; kNoWindow while empty.
    platform::WindowId Window() const { return window_; }
    /// The capture, window coordinates: pixel (0, 0) is the window's outer top-left corner.
    const CxImage& Image() const { return image_; }
    bool IsEmpty() const { return !image_.IsValid(); }
    /// The window's outer rectangle (screen coordinates, right and bottom exclusive) at the
    /// moment of the last refresh; all zero after Assign or Clear.
    const platform::Rect& OuterRect() const { return outer_; }

    /// Uses a given picture as the window capture, e.g. a screenshot read from a file.
    void Assign(platform::WindowId window, CxImage image);
    /// Drops the capture.
    void Clear();

private:
    friend bool RefreshWindowCapture(WindowCapture& capture, platform::WindowId gameWindow);

    const platform::Desktop* desktop_;
    platform::WindowId window_ = platform::kNoWindow;
    platform::Rect outer_{};
    CxImage image_;
};

/// Replaces the window capture with a capture of the window's outer rectangle as the window
/// shows it (CaptureWindowRect), taken
/// inclusive (one column and one row more than the window's width and height). False, with
/// the capture dropped, when the window is gone or nothing could be captured.
bool RefreshWindowCapture(WindowCapture& capture, platform::WindowId gameWindow);

}  // namespace screen
