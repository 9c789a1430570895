#include "image/WindowCapture.h"

#include <utility>

#include "image/Capture.h"

namespace screen {

void WindowCapture::Assign(platform::WindowId window, CxImage image) {
    window_ = window;
    outer_ = {};
    image_ = std::move(image);
}

void WindowCapture::Clear() {
    window_ = platform::kNoWindow;
    outer_ = {};
    image_.Destroy();
}

bool RefreshWindowCapture(WindowCapture& capture, platform::WindowId gameWindow) {
    // The old picture stays until the capture replaces it (or fails and empties it), so its
    // rows can be reused.
    capture.window_ = platform::kNoWindow;
    capture.outer_ = {};
    const std::optional<platform::Rect> outer = capture.Desktop().OuterRect(gameWindow);
    if (!outer) {
        capture.Clear();
        return false;
    }
    // The outer rectangle is taken as inclusive here, so the capture has one column and one
    // row more than the window; window coordinates stay the same either way. The window's
    // own contents are read, so a window covered in part is still read where it can be.
    if (!CaptureWindowRect(capture.Desktop(), gameWindow, *outer, capture.image_)) {
        return false;
    }
    capture.window_ = gameWindow;
    capture.outer_ = *outer;
    return true;
}

}  // namespace screen
