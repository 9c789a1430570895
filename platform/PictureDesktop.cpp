#include "platform/PictureDesktop.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

/// A browser's class, so the reader's window discovery takes the window for the game's.
constexpr const char* kClassName = "Chromium";
constexpr const char* kTitle = "Runevault";
constexpr int kLogicalDpi = 96;

int StrideOf(int width) { return (3 * width + 3) / 4 * 4; }

}  // namespace

void PictureDesktop::Show(const Image24& picture) {
    const bool wellFormed = picture.width > 0 && picture.height > 0 &&
                            picture.width <= kMaxCaptureSide && picture.height <= kMaxCaptureSide &&
                            picture.stride >= 3 * picture.width &&
                            picture.bits.size() >= static_cast<std::size_t>(picture.stride) *
                                                       static_cast<std::size_t>(picture.height);
    picture_ = wellFormed ? picture : Image24{};
}

std::vector<WindowId> PictureDesktop::TopLevelWindows() const {
    return Shown(kWindowId) ? std::vector<WindowId>{kWindowId} : std::vector<WindowId>{};
}

bool PictureDesktop::IsWindow(WindowId window) const { return Shown(window); }

bool PictureDesktop::IsVisible(WindowId window) const { return Shown(window); }

bool PictureDesktop::IsMinimised(WindowId) const { return false; }

std::string PictureDesktop::ClassName(WindowId window) const {
    return Shown(window) ? kClassName : "";
}

std::string PictureDesktop::InstanceName(WindowId) const { return {}; }

std::string PictureDesktop::Title(WindowId window) const { return Shown(window) ? kTitle : ""; }

WindowKind PictureDesktop::Kind(WindowId window) const {
    return Shown(window) ? WindowKind::Normal : WindowKind::Other;
}

std::optional<Rect> PictureDesktop::OuterRect(WindowId window) const {
    if (!Shown(window)) {
        return std::nullopt;
    }
    return Rect{0, 0, picture_.width, picture_.height};
}

std::optional<Point> PictureDesktop::ClientOrigin(WindowId window) const {
    if (!Shown(window)) {
        return std::nullopt;
    }
    return Point{0, 0};
}

WindowId PictureDesktop::Parent(WindowId window) const {
    return Shown(window) ? kRootWindowId : kNoWindow;
}

WindowId PictureDesktop::DesktopWindow() const { return kRootWindowId; }

WindowId PictureDesktop::WindowAt(Point screen) const {
    const bool inside =
        screen.x >= 0 && screen.y >= 0 && screen.x < picture_.width && screen.y < picture_.height;
    return inside && Shown(kWindowId) ? kWindowId : kNoWindow;
}

std::vector<WindowId> PictureDesktop::Descendants(WindowId) const { return {}; }

WindowId PictureDesktop::Foreground() const { return Shown(kWindowId) ? kWindowId : kNoWindow; }

bool PictureDesktop::BringToFront(WindowId window) { return Shown(window); }

bool PictureDesktop::MoveWindow(WindowId, const Rect&) { return false; }

bool PictureDesktop::IsOwnWindow(WindowId) const { return false; }

bool PictureDesktop::Capture(Point topLeft, int width, int height, Image24& out) const {
    out = Image24{};
    if (width <= 0 || height <= 0 || width > kMaxCaptureSide || height > kMaxCaptureSide) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.stride = StrideOf(width);
    out.bits.assign(static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(height), 0);
    const int left = std::max(topLeft.x, 0);
    const int right = std::min(topLeft.x + width, picture_.width);
    if (left >= right) {
        return true;
    }
    for (int y = std::max(topLeft.y, 0); y < std::min(topLeft.y + height, picture_.height); ++y) {
        // Both pictures keep their rows bottom-up.
        const std::uint8_t* from = picture_.bits.data() +
                                   static_cast<std::size_t>(picture_.height - 1 - y) *
                                       static_cast<std::size_t>(picture_.stride) +
                                   3 * static_cast<std::size_t>(left);
        std::uint8_t* to = out.bits.data() +
                           static_cast<std::size_t>(height - 1 - (y - topLeft.y)) *
                               static_cast<std::size_t>(out.stride) +
                           3 * static_cast<std::size_t>(left - topLeft.x);
        std::memcpy(to, from, 3 * static_cast<std::size_t>(right - left));
    }
    return true;
}

void PictureDesktop::MovePointer(Point) {}

void PictureDesktop::SendButton(MouseButton, bool) {}

void PictureDesktop::SendKey(Key, bool) {}

Point PictureDesktop::CursorPos() const { return {}; }

bool PictureDesktop::IsButtonDown(MouseButton) const { return false; }

bool PictureDesktop::ButtonsSwapped() const { return false; }

Size PictureDesktop::ScreenSize() const { return {picture_.width, picture_.height}; }

int PictureDesktop::Dpi() const { return kLogicalDpi; }

}  // namespace platform
