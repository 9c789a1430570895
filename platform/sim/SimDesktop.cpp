#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace sim {

using platform::kNoWindow;
using platform::Point;
using platform::Rect;
using platform::WindowId;

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    Rect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (result.right < result.left) {
        result.right = result.left;
    }
    if (result.bottom < result.top) {
        result.bottom = result.top;
    }
    return result;
}

bool Contains(const Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

std::size_t ButtonIndex(platform::MouseButton button) {
    return static_cast<std::size_t>(button);
}

void MoveToTop(std::vector<WindowId>& stack, WindowId window) {
    stack.erase(std::remove(stack.begin(), stack.end(), window), stack.end());
    stack.insert(stack.begin(), window);
}

// Resizes a top-row-first pixel buffer, keeping what overlaps at the top-left corner.
std::vector<Rgb> Resized(const std::vector<Rgb>& pixels, int oldWidth, int oldHeight,
                         int newWidth, int newHeight, Rgb fill) {
    std::vector<Rgb> result(static_cast<std::size_t>(newWidth) * newHeight, fill);
    const int keepWidth = std::min(oldWidth, newWidth);
    const int keepHeight = std::min(oldHeight, newHeight);
    for (int y = 0; y < keepHeight; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * oldWidth, keepWidth,
                    result.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
    }
    return result;
}

}  // namespace

SimDesktop::SimDesktop(platform::Size screenSize) : screenSize_(screenSize) {}

// --- lookups -------------------------------------------------------------------------------

const SimDesktop::Window* SimDesktop::Find(WindowId window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

SimDesktop::Window* SimDesktop::Find(WindowId window) {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

std::vector<WindowId>* SimDesktop::SiblingsOf(WindowId window) {
    Window* record = Find(window);
    if (record == nullptr) {
        return nullptr;
    }
    if (record->spec.parent == kNoWindow) {
        return &topLevel_;
    }
    return &Find(record->spec.parent)->children;
}

Point SimDesktop::ScreenOrigin(WindowId window) const {
    Point origin;
    for (const Window* record = Find(window); record != nullptr;
         record = Find(record->spec.parent)) {
        origin.x += record->offset.x;
        origin.y += record->offset.y;
    }
    return origin;
}

WindowId SimDesktop::TopLevelOf(WindowId window) const {
    const Window* record = Find(window);
    if (record == nullptr) {
        return kNoWindow;
    }
    while (record->spec.parent != kNoWindow) {
        window = record->spec.parent;
        record = Find(window);
    }
    return window;
}

// Shown on screen: the window and all its ancestors visible, the top-level one not minimised.
bool SimDesktop::IsShown(WindowId window) const {
    const Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    for (; record != nullptr; record = Find(record->spec.parent)) {
        if (!record->spec.visible) {
            return false;
        }
        if (record->spec.parent == kNoWindow && record->spec.minimised) {
            return false;
        }
    }
    return true;
}

// --- platform::Desktop: windows --------------------------------------------------------------

std::vector<WindowId> SimDesktop::TopLevelWindows() const {
    return topLevel_;
}

bool SimDesktop::IsWindow(WindowId window) const {
    return window == kDesktopWindowId || Find(window) != nullptr;
}

bool SimDesktop::IsVisible(WindowId window) const {
    if (window == kDesktopWindowId) {
        return true;
    }
    const Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    for (; record != nullptr; record = Find(record->spec.parent)) {
        if (!record->spec.visible) {
            return false;
        }
    }
    return true;
}

bool SimDesktop::IsMinimised(WindowId window) const {
    const Window* record = Find(window);
    return record != nullptr && record->spec.minimised;
}

std::string SimDesktop::ClassName(WindowId window) const {
    const Window* record = Find(window);
    return record == nullptr ? std::string() : record->spec.className;
}

std::string SimDesktop::InstanceName(WindowId window) const {
    const Window* record = Find(window);
    return record == nullptr ? std::string() : record->spec.instanceName;
}

std::string SimDesktop::Title(WindowId window) const {
    const Window* record = Find(window);
    return record == nullptr ? std::string() : record->spec.title;
}

platform::WindowKind SimDesktop::Kind(WindowId window) const {
    const Window* record = Find(window);
    return record == nullptr ? platform::WindowKind::Other : record->spec.kind;
}

std::optional<Rect> SimDesktop::OuterRect(WindowId window) const {
    if (window == kDesktopWindowId) {
        return Rect{0, 0, screenSize_.width, screenSize_.height};
    }
    const Window* record = Find(window);
    if (record == nullptr) {
        return std::nullopt;
    }
    const Point origin = ScreenOrigin(window);
    return Rect{origin.x, origin.y, origin.x + record->width, origin.y + record->height};
}

std::optional<Point> SimDesktop::ClientOrigin(WindowId window) const {
    if (window == kDesktopWindowId) {
        return Point{0, 0};
    }
    const Window* record = Find(window);
    if (record == nullptr) {
        return std::nullopt;
    }
    const Point origin = ScreenOrigin(window);
    return Point{origin.x + record->spec.clientOffset.x, origin.y + record->spec.clientOffset.y};
}

WindowId SimDesktop::Parent(WindowId window) const {
    const Window* record = Find(window);
    if (record == nullptr) {
        return kNoWindow;
    }
    return record->spec.parent == kNoWindow ? kDesktopWindowId : record->spec.parent;
}

WindowId SimDesktop::DesktopWindow() const {
    return kDesktopWindowId;
}

WindowId SimDesktop::DeepestAt(const std::vector<WindowId>& stack, Point screen,
                               const Rect& clip) const {
    for (const WindowId window : stack) {
        if (!IsShown(window)) {
            continue;
        }
        const Rect area = Intersect(*OuterRect(window), clip);
        if (!Contains(area, screen)) {
            continue;
        }
        const WindowId child = DeepestAt(Find(window)->children, screen, area);
        return child != kNoWindow ? child : window;
    }
    return kNoWindow;
}

WindowId SimDesktop::WindowAt(Point screen) const {
    return DeepestAt(topLevel_, screen, Rect{0, 0, screenSize_.width, screenSize_.height});
}

void SimDesktop::AppendDescendants(WindowId window, std::vector<WindowId>& out) const {
    for (const WindowId child : Find(window)->children) {
        out.push_back(child);
        AppendDescendants(child, out);
    }
}

std::vector<WindowId> SimDesktop::Descendants(WindowId window) const {
    std::vector<WindowId> result;
    if (window == kDesktopWindowId) {
        for (const WindowId top : topLevel_) {
            result.push_back(top);
            AppendDescendants(top, result);
        }
    } else if (Find(window) != nullptr) {
        AppendDescendants(window, result);
    }
    return result;
}

WindowId SimDesktop::Foreground() const {
    return foreground_;
}

bool SimDesktop::BringToFront(WindowId window) {
    frontRequests_.push_back(window);
    const WindowId top = TopLevelOf(window);
    if (top == kNoWindow) {
        return false;
    }
    Find(top)->spec.minimised = false;
    MoveToTop(topLevel_, top);
    foreground_ = top;
    return true;
}

bool SimDesktop::MoveWindow(WindowId window, const Rect& outer) {
    Window* record = Find(window);
    if (record == nullptr || outer.Width() < 0 || outer.Height() < 0) {
        return false;
    }
    const Point parentOrigin =
        record->spec.parent == kNoWindow ? Point{} : ScreenOrigin(record->spec.parent);
    record->offset = {outer.left - parentOrigin.x, outer.top - parentOrigin.y};
    if (outer.Width() != record->width || outer.Height() != record->height) {
        record->pixels = Resized(record->pixels, record->width, record->height, outer.Width(),
                                 outer.Height(), record->spec.fill);
        record->width = outer.Width();
        record->height = outer.Height();
    }
    return true;
}

bool SimDesktop::IsOwnWindow(WindowId window) const {
    for (const Window* record = Find(window); record != nullptr;
         record = Find(record->spec.parent)) {
        if (record->spec.ownProcess) {
            return true;
        }
    }
    return false;
}

// --- capture ---------------------------------------------------------------------------------

// Paints a window and then its children (bottom first, so the topmost ends up on top),
// each clipped to its parent, into a canvas covering `area` (screen coordinates).
namespace {

/// The stored row of picture row `y` (rows are kept bottom-up).
std::uint8_t* RowOf(platform::Image24& picture, int y) {
    return picture.bits.data() + static_cast<std::size_t>(picture.height - 1 - y) * picture.stride;
}

void PutRun(std::uint8_t* target, const Rgb* source, int count) {
    for (int x = 0; x < count; ++x) {
        target[3 * x] = source[x].blue;
        target[3 * x + 1] = source[x].green;
        target[3 * x + 2] = source[x].red;
    }
}

}  // namespace

void SimDesktop::Paint(WindowId window, const Rect& clip, const Rect& area,
                       platform::Image24& out) const {
    if (!IsShown(window)) {
        return;
    }
    const Window& record = *Find(window);
    const Rect outer = *OuterRect(window);
    const Rect windowClip = Intersect(outer, clip);
    const Rect visible = Intersect(windowClip, area);
    for (int y = visible.top; y < visible.bottom; ++y) {
        const Rgb* source = record.pixels.data() +
                            static_cast<std::ptrdiff_t>(y - outer.top) * record.width +
                            (visible.left - outer.left);
        PutRun(RowOf(out, y - area.top) + 3 * (visible.left - area.left), source,
               visible.Width());
    }
    for (auto child = record.children.rbegin(); child != record.children.rend(); ++child) {
        Paint(*child, windowClip, area, out);
    }
}

bool SimDesktop::Capture(Point topLeft, int width, int height, platform::Image24& out) const {
    out = platform::Image24{};
    if (width <= 0 || height <= 0 || width > kMaxCaptureSide || height > kMaxCaptureSide) {
        return false;
    }
    const Rect area{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
    const Rect screen{0, 0, screenSize_.width, screenSize_.height};
    // Off-screen pixels are black; on-screen ones start as the desktop background. Windows are
    // drawn bottom to top straight into the picture's rows: captures happen every tick.
    out = MakeImage(width, height, Rgb{0, 0, 0});
    const Rect onScreen = Intersect(area, screen);
    if (onScreen.Width() > 0) {
        const std::vector<Rgb> backgroundRun(static_cast<std::size_t>(onScreen.Width()),
                                             background_);
        for (int y = onScreen.top; y < onScreen.bottom; ++y) {
            PutRun(RowOf(out, y - area.top) + 3 * (onScreen.left - area.left),
                   backgroundRun.data(), onScreen.Width());
        }
    }
    for (auto top = topLevel_.rbegin(); top != topLevel_.rend(); ++top) {
        Paint(*top, screen, area, out);
    }
    return true;
}

// --- input -----------------------------------------------------------------------------------

Point SimDesktop::ClampToScreen(Point point) const {
    return {std::clamp(point.x, 0, std::max(0, screenSize_.width - 1)),
            std::clamp(point.y, 0, std::max(0, screenSize_.height - 1))};
}

void SimDesktop::Record(InputEvent event) {
    if (clock_ != nullptr) {
        event.timeMs = clock_->TickCountMs();
    }
    recorded_.push_back(event);
    if (inputListener_) {
        // A copy, so a listener that replaces itself does not destroy the running function.
        const auto listener = inputListener_;
        listener(event);
    }
}

void SimDesktop::MovePointer(Point screen) {
    cursor_ = ClampToScreen(screen);
    InputEvent event;
    event.type = InputEvent::Type::Move;
    event.position = cursor_;
    Record(event);
}

void SimDesktop::SendButton(platform::MouseButton button, bool down) {
    buttonsDown_[ButtonIndex(button)] = down;
    InputEvent event;
    event.type = down ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp;
    event.position = cursor_;
    event.button = button;
    Record(event);
}

void SimDesktop::SendKey(platform::Key key, bool down) {
    InputEvent event;
    event.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    event.position = cursor_;
    event.key = key;
    Record(event);
}

Point SimDesktop::CursorPos() const {
    return cursor_;
}

bool SimDesktop::IsButtonDown(platform::MouseButton button) const {
    return buttonsDown_[ButtonIndex(button)];
}

bool SimDesktop::CanSendInput() const { return inputReaches_; }

bool SimDesktop::ButtonsSwapped() const {
    return buttonsSwapped_;
}

platform::Size SimDesktop::ScreenSize() const {
    return screenSize_;
}

int SimDesktop::Dpi() const {
    return dpi_;
}

// --- control surface: windows ----------------------------------------------------------------

WindowId SimDesktop::AddWindow(const WindowSpec& spec) {
    if (spec.outer.Width() < 0 || spec.outer.Height() < 0) {
        return kNoWindow;
    }
    if (spec.parent != kNoWindow && Find(spec.parent) == nullptr) {
        return kNoWindow;
    }
    const WindowId id = nextId_++;
    Window record;
    record.spec = spec;
    record.width = spec.outer.Width();
    record.height = spec.outer.Height();
    record.pixels.assign(static_cast<std::size_t>(record.width) * record.height, spec.fill);
    const Point parentOrigin = spec.parent == kNoWindow ? Point{} : ScreenOrigin(spec.parent);
    record.offset = {spec.outer.left - parentOrigin.x, spec.outer.top - parentOrigin.y};
    windows_.emplace(id, std::move(record));
    MoveToTop(*SiblingsOf(id), id);
    return id;
}

bool SimDesktop::DestroyWindow(WindowId window) {
    if (Find(window) == nullptr) {
        return false;
    }
    std::vector<WindowId> doomed{window};
    AppendDescendants(window, doomed);
    auto& siblings = *SiblingsOf(window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    for (const WindowId gone : doomed) {
        windows_.erase(gone);
        if (foreground_ == gone) {
            foreground_ = kNoWindow;
        }
    }
    return true;
}

bool SimDesktop::SetContents(WindowId window, const platform::Image24& picture) {
    Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    const int width = std::min(record->width, picture.width);
    const int height = std::min(record->height, picture.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            record->pixels[static_cast<std::size_t>(y) * record->width + x] =
                PixelAt(picture, x, y);
        }
    }
    return true;
}

bool SimDesktop::FillRect(WindowId window, const Rect& windowRect, Rgb colour) {
    Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    const Rect area = Intersect(windowRect, Rect{0, 0, record->width, record->height});
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill_n(record->pixels.begin() + static_cast<std::ptrdiff_t>(y) * record->width +
                        area.left,
                    area.Width(), colour);
    }
    return true;
}

std::optional<Rgb> SimDesktop::WindowPixel(WindowId window, Point windowPoint) const {
    const Window* record = Find(window);
    if (record == nullptr ||
        !Contains(Rect{0, 0, record->width, record->height}, windowPoint)) {
        return std::nullopt;
    }
    return record->pixels[static_cast<std::size_t>(windowPoint.y) * record->width +
                          windowPoint.x];
}

bool SimDesktop::MoveTo(WindowId window, Point topLeft) {
    const Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    return MoveWindow(window, Rect{topLeft.x, topLeft.y, topLeft.x + record->width,
                                   topLeft.y + record->height});
}

bool SimDesktop::Raise(WindowId window) {
    auto* siblings = SiblingsOf(window);
    if (siblings == nullptr) {
        return false;
    }
    MoveToTop(*siblings, window);
    return true;
}

bool SimDesktop::Lower(WindowId window) {
    auto* siblings = SiblingsOf(window);
    if (siblings == nullptr) {
        return false;
    }
    siblings->erase(std::remove(siblings->begin(), siblings->end(), window), siblings->end());
    siblings->push_back(window);
    return true;
}

void SimDesktop::ClearForegroundIfWithin(WindowId window) {
    if (foreground_ != kNoWindow && TopLevelOf(window) == foreground_) {
        foreground_ = kNoWindow;
    }
}

bool SimDesktop::SetMinimised(WindowId window, bool minimised) {
    Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    record->spec.minimised = minimised;
    if (minimised && record->spec.parent == kNoWindow) {
        ClearForegroundIfWithin(window);
    }
    return true;
}

bool SimDesktop::SetVisible(WindowId window, bool visible) {
    Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    record->spec.visible = visible;
    // Hiding a child leaves its top-level window active; hiding a top-level one does not.
    if (!visible && record->spec.parent == kNoWindow) {
        ClearForegroundIfWithin(window);
    }
    return true;
}

bool SimDesktop::SetForeground(WindowId window) {
    if (window == kNoWindow) {
        foreground_ = kNoWindow;
        return true;
    }
    const WindowId top = TopLevelOf(window);
    if (top == kNoWindow) {
        return false;
    }
    foreground_ = top;
    return true;
}

bool SimDesktop::SetTitle(WindowId window, const std::string& title) {
    Window* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    record->spec.title = title;
    return true;
}

const std::vector<WindowId>& SimDesktop::BringToFrontRequests() const {
    return frontRequests_;
}

// --- control surface: pointer, input and screen ------------------------------------------

void SimDesktop::SetCursorPos(Point screen) {
    cursor_ = ClampToScreen(screen);
}

void SimDesktop::PressUserButton(platform::MouseButton button, bool down) {
    buttonsDown_[ButtonIndex(button)] = down;
}

void SimDesktop::SetInputReaches(bool reaches) { inputReaches_ = reaches; }

void SimDesktop::SetButtonsSwapped(bool swapped) {
    buttonsSwapped_ = swapped;
}

const std::vector<InputEvent>& SimDesktop::RecordedInput() const {
    return recorded_;
}

std::vector<RecordedClick> SimDesktop::RecordedClicks() const {
    std::vector<RecordedClick> clicks;
    for (const InputEvent& event : recorded_) {
        if (event.type == InputEvent::Type::ButtonDown) {
            clicks.push_back({event.button, event.position});
        }
    }
    return clicks;
}

void SimDesktop::ClearRecordedInput() {
    recorded_.clear();
}

void SimDesktop::SetInputListener(std::function<void(const InputEvent&)> listener) {
    inputListener_ = std::move(listener);
}

void SimDesktop::AttachClock(const platform::Clock* clock) {
    clock_ = clock;
}

void SimDesktop::SetScreenSize(platform::Size size) {
    screenSize_ = size;
    cursor_ = ClampToScreen(cursor_);
}

void SimDesktop::SetDpi(int dpi) {
    dpi_ = dpi;
}

void SimDesktop::SetBackground(Rgb colour) {
    background_ = colour;
}

}  // namespace sim
