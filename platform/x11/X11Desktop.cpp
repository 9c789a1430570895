#include "platform/x11/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/x11/ScreenCapture.h"
#include "platform/x11/XErrorTrap.h"

namespace platform::x11 {

namespace {

// X ids carry 29 bits; anything else cannot name a window and never reaches the server.
constexpr WindowId kLargestXId = 0x1FFFFFFF;

std::optional<Window> ToXWindow(WindowId id) {
    if (id == kNoWindow || id > kLargestXId) {
        return std::nullopt;
    }
    return static_cast<Window>(id);
}

WindowId ToId(Window window) { return static_cast<WindowId>(window); }

std::string Latin1ToUtf8(const std::vector<unsigned char>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

// A title cut at the byte limit may end inside a UTF-8 sequence; drop the broken tail.
void TrimBrokenUtf8Tail(std::string& text) {
    std::size_t i = text.size();
    int continuation = 0;
    while (i > 0 && continuation < 4 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) {
        return;
    }
    const auto lead = static_cast<unsigned char>(text[i - 1]);
    int expected = 0;
    if ((lead & 0xE0) == 0xC0) {
        expected = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        expected = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        expected = 3;
    } else {
        return;
    }
    if (continuation < expected) {
        text.resize(i - 1);
    }
}

std::optional<int> ParseXftDpi(const std::string& resources) {
    std::size_t lineStart = 0;
    while (lineStart < resources.size()) {
        std::size_t lineEnd = resources.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = resources.size();
        }
        std::string_view line(resources.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        constexpr std::string_view kName = "Xft.dpi";
        if (line.substr(0, kName.size()) != kName) {
            continue;
        }
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() != ':') {
            continue;
        }
        line.remove_prefix(1);
        const std::string value(line);
        char* end = nullptr;
        const double dpi = std::strtod(value.c_str(), &end);
        if (end != value.c_str() && dpi >= 1.0 && dpi < 100000.0) {
            return static_cast<int>(std::lround(dpi));
        }
    }
    return std::nullopt;
}

constexpr std::array kAtomNames = {
    "_NET_CLIENT_LIST_STACKING", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_TYPE", "_NET_FRAME_EXTENTS", "_NET_WM_PID", "WM_STATE",
    "_NET_MOVERESIZE_WINDOW",
    // Window types, in the order of WindowTypeKinds below.
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DND"};
constexpr std::size_t kFirstWindowType = 13;
constexpr std::size_t kWindowTypeCount = kAtomNames.size() - kFirstWindowType;
constexpr std::array<WindowKind, kWindowTypeCount> kWindowTypeKinds = {
    WindowKind::Normal, WindowKind::Dialog, WindowKind::Other, WindowKind::Other,
    WindowKind::Other,  WindowKind::Other,  WindowKind::Other, WindowKind::Other,
    WindowKind::Other,  WindowKind::Other,  WindowKind::Other, WindowKind::Other,
    WindowKind::Other,  WindowKind::Other};

// _NET_WM_MOVERESIZE_WINDOW flags: x, y, width and height present; source: pager.
constexpr long kMoveResizeAllFields = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11);
constexpr long kSourcePager = 2;

}  // namespace

struct X11Desktop::Atoms {
    Atom clientListStacking, supportingWmCheck, activeWindow, netWmName, utf8String,
        compoundText, netWmState, netWmStateHidden, netWmWindowType, frameExtents, netWmPid,
        wmState, moveResizeWindow;
    std::array<Atom, kWindowTypeCount> windowTypes;
};

struct X11Desktop::Attributes : XWindowAttributes {};

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* displayName, std::string& error) {
    return Open(displayName, Options{}, error);
}

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* displayName, Options options,
                                             std::string& error) {
    if (displayName != nullptr && *displayName == '\0') {
        displayName = nullptr;
    }
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        const char* shown = displayName != nullptr ? displayName : std::getenv("DISPLAY");
        error = std::string("XOpenDisplay failed for display '") +
                (shown != nullptr ? shown : "") + "'";
        return nullptr;
    }
    XErrorTrap::Register(display);
    return std::unique_ptr<X11Desktop>(new X11Desktop(display, options));
}

X11Desktop::X11Desktop(Display* display, Options options)
    : display_(display), root_(DefaultRootWindow(display)), atoms_(std::make_unique<Atoms>()) {
    std::array<Atom, kAtomNames.size()> atoms{};
    XInternAtoms(display_, const_cast<char**>(kAtomNames.data()), kAtomNames.size(), False,
                 atoms.data());
    Atom* fields[] = {&atoms_->clientListStacking, &atoms_->supportingWmCheck,
                      &atoms_->activeWindow,       &atoms_->netWmName,
                      &atoms_->utf8String,         &atoms_->compoundText,
                      &atoms_->netWmState,         &atoms_->netWmStateHidden,
                      &atoms_->netWmWindowType,    &atoms_->frameExtents,
                      &atoms_->netWmPid,           &atoms_->wmState,
                      &atoms_->moveResizeWindow};
    static_assert(std::size(fields) == kFirstWindowType);
    for (std::size_t i = 0; i < kFirstWindowType; ++i) {
        *fields[i] = atoms[i];
    }
    std::copy(atoms.begin() + kFirstWindowType, atoms.end(), atoms_->windowTypes.begin());

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor) == True;
    if (!hasXTest_) {
        Remember("XTestQueryExtension: the server has no XTEST; input is not sent");
    }
    capture_ = std::make_unique<ScreenCapture>(display_, options.useSharedMemory);
}

X11Desktop::~X11Desktop() {
    // One teardown path: the shared segment goes before the connection it is attached to.
    capture_.reset();
    XErrorTrap::Unregister(display_);
    XCloseDisplay(display_);
}

void X11Desktop::Remember(std::string error) const { lastError_ = std::move(error); }

std::uint64_t X11Desktop::UnexpectedErrors() const {
    return XErrorTrap::UnexpectedErrors(display_);
}

bool X11Desktop::UsesSharedMemory() const { return capture_->UsesSharedMemory(); }

// --- low-level reads ---------------------------------------------------------------------

std::optional<X11Desktop::Attributes> X11Desktop::GetAttributes(Window window,
                                                                const char* purpose) const {
    Attributes attributes{};
    XErrorTrap trap(display_);
    const Status status = XGetWindowAttributes(display_, window, &attributes);
    if (trap.Finish() != 0 || status == 0) {
        Remember(trap.Describe("XGetWindowAttributes") + " for " + purpose);
        return std::nullopt;
    }
    return attributes;
}

X11Desktop::Lookup X11Desktop::ReadProperty(Window window, Atom property, Atom type,
                                            long maxBytes, Atom& actualType, int& format,
                                            std::vector<unsigned char>& bytes) const {
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(display_);
    const int status = XGetWindowProperty(display_, window, property, 0, (maxBytes + 3) / 4,
                                          False, type, &actualType, &format, &count,
                                          &remaining, &data);
    if (trap.Finish() != 0 || status != Success) {
        if (data != nullptr) {
            XFree(data);
        }
        Remember(trap.Describe("XGetWindowProperty"));
        return Lookup::Gone;
    }
    bytes.clear();
    if (data == nullptr || actualType == None || (type != AnyPropertyType && actualType != type)) {
        if (data != nullptr) {
            XFree(data);
        }
        return Lookup::Missing;
    }
    // Format 32 items come back as C longs, whatever their size on this machine.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    bytes.assign(data, data + count * itemSize);
    XFree(data);
    return Lookup::Found;
}

X11Desktop::Lookup X11Desktop::ReadCardinals(Window window, Atom property, Atom type,
                                             long maxCount,
                                             std::vector<unsigned long>& values) const {
    Atom actualType = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    const Lookup lookup =
        ReadProperty(window, property, type, maxCount * 4, actualType, format, bytes);
    values.clear();
    if (lookup != Lookup::Found) {
        return lookup;
    }
    if (format != 32) {
        return Lookup::Missing;
    }
    values.resize(bytes.size() / sizeof(long));
    for (std::size_t i = 0; i < values.size(); ++i) {
        long value = 0;
        std::memcpy(&value, bytes.data() + i * sizeof(long), sizeof(long));
        values[i] = static_cast<unsigned long>(value);
    }
    return Lookup::Found;
}

X11Desktop::Lookup X11Desktop::ReadText(Window window, Atom property, std::string& text) const {
    Atom actualType = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    const Lookup lookup = ReadProperty(window, property, AnyPropertyType, kMaxTextBytes,
                                       actualType, format, bytes);
    text.clear();
    if (lookup != Lookup::Found) {
        return lookup;
    }
    if (format != 8) {
        return Lookup::Missing;
    }
    if (actualType == XA_STRING) {
        text = Latin1ToUtf8(bytes);
    } else if (actualType == atoms_->compoundText) {
        XTextProperty property8{bytes.data(), actualType, 8, bytes.size()};
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display_, &property8, &list, &count) >= Success &&
            list != nullptr) {
            for (int i = 0; i < count; ++i) {
                text += list[i];
            }
            XFreeStringList(list);
        } else {
            text.assign(bytes.begin(), bytes.end());
        }
    } else {
        text.assign(bytes.begin(), bytes.end());
    }
    // Some clients count the terminating zero in the property.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    TrimBrokenUtf8Tail(text);
    return Lookup::Found;
}

std::optional<std::vector<Window>> X11Desktop::Children(Window window) const {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XErrorTrap trap(display_);
    const Status status = XQueryTree(display_, window, &rootReturn, &parent, &children, &count);
    if (trap.Finish() != 0 || status == 0) {
        if (children != nullptr) {
            XFree(children);
        }
        Remember(trap.Describe("XQueryTree"));
        return std::nullopt;
    }
    // XQueryTree lists bottom to top; every caller wants topmost first, and past the limit
    // the topmost windows are the ones worth keeping.
    const unsigned first = count > kMaxWindows ? count - kMaxWindows : 0;
    std::vector<Window> result(children + first, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    std::reverse(result.begin(), result.end());
    return result;
}

std::optional<Window> X11Desktop::TreeParent(Window window) const {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XErrorTrap trap(display_);
    const Status status = XQueryTree(display_, window, &rootReturn, &parent, &children, &count);
    if (children != nullptr) {
        XFree(children);
    }
    if (trap.Finish() != 0 || status == 0) {
        Remember(trap.Describe("XQueryTree"));
        return std::nullopt;
    }
    return parent;
}

bool X11Desktop::IsManagedClient(Window window) const {
    Atom actualType = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    return ReadProperty(window, atoms_->wmState, atoms_->wmState, 8, actualType, format,
                        bytes) == Lookup::Found;
}

Window X11Desktop::FindClient(Window frame) const {
    // A window manager without EWMH lists only its frames at the top; the client inside is
    // the window carrying WM_STATE. Breadth first, a few levels: frames are shallow.
    constexpr int kFrameDepth = 3;
    if (IsManagedClient(frame)) {
        return frame;
    }
    std::vector<Window> level{frame};
    for (int depth = 0; depth < kFrameDepth && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            auto children = Children(window);
            if (!children) {
                continue;
            }
            for (Window child : *children) {
                if (IsManagedClient(child)) {
                    return child;
                }
                if (next.size() < static_cast<std::size_t>(kMaxWindows)) {
                    next.push_back(child);
                }
            }
        }
        level = std::move(next);
    }
    return frame;
}

Window X11Desktop::TopLevelOf(Window window) const {
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const WindowId parent = Parent(ToId(window));
        if (parent == kNoWindow) {
            return None;
        }
        if (parent == ToId(root_)) {
            return window;
        }
        window = static_cast<Window>(parent);
    }
    return window;
}

bool X11Desktop::HasWindowManager() const {
    // The manager's check window names itself while the manager runs, and goes with it: the
    // one found last time answers in one request; only when it no longer does is the root
    // asked which window it is now.
    const auto namesItself = [this](unsigned long window) {
        std::vector<unsigned long> self;
        return window != None &&
               ReadCardinals(static_cast<Window>(window), atoms_->supportingWmCheck, XA_WINDOW,
                             1, self) == Lookup::Found &&
               !self.empty() && self[0] == window;
    };
    if (namesItself(wmCheckWindow_)) {
        return true;
    }
    wmCheckWindow_ = None;
    std::vector<unsigned long> check;
    if (ReadCardinals(root_, atoms_->supportingWmCheck, XA_WINDOW, 1, check) != Lookup::Found ||
        check.empty() || check[0] == None) {
        return false;
    }
    // A window manager that died leaves the root's property behind; its check window must
    // still exist and point at itself.
    if (!namesItself(check[0])) {
        return false;
    }
    wmCheckWindow_ = check[0];
    return true;
}

// --- windows -----------------------------------------------------------------------------

std::vector<WindowId> X11Desktop::TopLevelWindows() const {
    std::vector<WindowId> result;
    if (HasWindowManager()) {
        std::vector<unsigned long> stacking;
        if (ReadCardinals(root_, atoms_->clientListStacking, XA_WINDOW, kMaxWindows,
                          stacking) == Lookup::Found) {
            // The list runs bottom to top.
            for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
                if (*it != None) {
                    result.push_back(static_cast<WindowId>(*it));
                }
            }
            return result;
        }
    }
    const auto children = Children(root_);
    if (!children) {
        return result;
    }
    for (Window child : *children) {
        const auto attributes = GetAttributes(child, "TopLevelWindows");
        if (attributes && attributes->map_state == IsViewable) {
            result.push_back(ToId(FindClient(child)));
        }
    }
    return result;
}

bool X11Desktop::IsWindow(WindowId window) const {
    const auto x = ToXWindow(window);
    return x && GetAttributes(*x, "IsWindow").has_value();
}

bool X11Desktop::IsVisible(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return false;
    }
    const auto attributes = GetAttributes(*x, "IsVisible");
    return attributes && attributes->map_state == IsViewable;
}

bool X11Desktop::IsMinimised(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return false;
    }
    const auto attributes = GetAttributes(*x, "IsMinimised");
    if (!attributes) {
        return false;
    }
    if (attributes->map_state != IsViewable) {
        return true;
    }
    std::vector<unsigned long> states;
    if (ReadCardinals(*x, atoms_->netWmState, XA_ATOM, 64, states) == Lookup::Gone) {
        return false;
    }
    return std::find(states.begin(), states.end(), atoms_->netWmStateHidden) != states.end();
}

std::pair<std::string, std::string> X11Desktop::ClassHint(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return {};
    }
    // WM_CLASS is two zero-terminated strings, instance then class.
    Atom actualType = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    if (ReadProperty(*x, XA_WM_CLASS, XA_STRING, kMaxTextBytes, actualType, format, bytes) !=
            Lookup::Found ||
        format != 8) {
        return {};
    }
    const auto instanceEnd = std::find(bytes.begin(), bytes.end(), '\0');
    if (instanceEnd == bytes.end()) {
        return {};
    }
    const auto classEnd = std::find(instanceEnd + 1, bytes.end(), '\0');
    return {Latin1ToUtf8(std::vector<unsigned char>(bytes.begin(), instanceEnd)),
            Latin1ToUtf8(std::vector<unsigned char>(instanceEnd + 1, classEnd))};
}

std::string X11Desktop::ClassName(WindowId window) const { return ClassHint(window).second; }

std::string X11Desktop::InstanceName(WindowId window) const { return ClassHint(window).first; }

std::string X11Desktop::Title(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return {};
    }
    std::string title;
    const Lookup lookup = ReadText(*x, atoms_->netWmName, title);
    if (lookup == Lookup::Found || lookup == Lookup::Gone) {
        return title;
    }
    ReadText(*x, XA_WM_NAME, title);
    return title;
}

WindowKind X11Desktop::Kind(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return WindowKind::Other;
    }
    const auto attributes = GetAttributes(*x, "Kind");
    // Override-redirect windows are the popups of X11 (menus, tooltips, drop-downs).
    if (!attributes || attributes->override_redirect) {
        return WindowKind::Other;
    }
    std::vector<unsigned long> types;
    const Lookup lookup = ReadCardinals(*x, atoms_->netWmWindowType, XA_ATOM, 32, types);
    if (lookup == Lookup::Gone) {
        return WindowKind::Other;
    }
    // The list is in order of preference; the first type we know decides.
    for (unsigned long type : types) {
        const auto it = std::find(atoms_->windowTypes.begin(), atoms_->windowTypes.end(), type);
        if (it != atoms_->windowTypes.end()) {
            return kWindowTypeKinds[static_cast<std::size_t>(it - atoms_->windowTypes.begin())];
        }
    }
    return WindowKind::Normal;
}

std::optional<Rect> X11Desktop::OuterRect(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return std::nullopt;
    }
    const auto attributes = GetAttributes(*x, "OuterRect");
    const auto origin = ClientOrigin(window);
    if (!attributes || !origin) {
        return std::nullopt;
    }
    const int border = attributes->border_width;
    Rect outer{origin->x - border, origin->y - border, origin->x + attributes->width + border,
               origin->y + attributes->height + border};
    std::vector<unsigned long> extents;
    const Lookup lookup = ReadCardinals(*x, atoms_->frameExtents, XA_CARDINAL, 4, extents);
    if (lookup == Lookup::Gone) {
        return std::nullopt;
    }
    if (lookup == Lookup::Found && extents.size() == 4) {
        // Left, right, top, bottom.
        outer.left -= static_cast<int>(extents[0]);
        outer.right += static_cast<int>(extents[1]);
        outer.top -= static_cast<int>(extents[2]);
        outer.bottom += static_cast<int>(extents[3]);
    }
    return outer;
}

std::optional<Point> X11Desktop::ClientOrigin(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return std::nullopt;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XErrorTrap trap(display_);
    const Bool sameScreen =
        XTranslateCoordinates(display_, *x, root_, 0, 0, &rootX, &rootY, &child);
    if (trap.Finish() != 0 || sameScreen == False) {
        Remember(trap.Describe("XTranslateCoordinates") + " for ClientOrigin");
        return std::nullopt;
    }
    return Point{rootX, rootY};
}

WindowId X11Desktop::Parent(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x || *x == root_) {
        return kNoWindow;
    }
    const auto parent = TreeParent(*x);
    if (!parent) {
        return kNoWindow;
    }
    // A managed client sits inside the window manager's frame; to the screen reader it is a
    // top-level window, so its parent is the desktop and a climb stops at the client.
    if (*parent != root_ && IsManagedClient(*x)) {
        return ToId(root_);
    }
    return ToId(*parent);
}

WindowId X11Desktop::DesktopWindow() const { return ToId(root_); }

WindowId X11Desktop::WindowAt(Point screen) const {
    const Size size = ScreenSize();
    if (screen.x < 0 || screen.y < 0 || screen.x >= size.width || screen.y >= size.height) {
        return kNoWindow;
    }
    Window current = root_;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        int localX = 0;
        int localY = 0;
        Window child = None;
        XErrorTrap trap(display_);
        const Bool sameScreen = XTranslateCoordinates(display_, root_, current, screen.x,
                                                      screen.y, &localX, &localY, &child);
        if (trap.Finish() != 0 || sameScreen == False) {
            // The window we were descending into vanished under us.
            Remember(trap.Describe("XTranslateCoordinates") + " for WindowAt");
            return kNoWindow;
        }
        if (child == None) {
            break;
        }
        current = child;
    }
    return ToId(current);
}

std::vector<WindowId> X11Desktop::Descendants(WindowId window) const {
    std::vector<WindowId> result;
    const auto x = ToXWindow(window);
    if (!x) {
        return result;
    }
    struct Pending {
        Window window;
        int depth;
    };
    const auto top = Children(*x);
    if (!top) {
        return result;
    }
    std::vector<Pending> stack;
    for (auto it = top->rbegin(); it != top->rend(); ++it) {
        stack.push_back({*it, 1});
    }
    while (!stack.empty() && result.size() < static_cast<std::size_t>(kMaxWindows)) {
        const Pending current = stack.back();
        stack.pop_back();
        result.push_back(ToId(current.window));
        if (current.depth >= kMaxTreeDepth) {
            continue;
        }
        // A child that vanished mid-walk simply has no descendants.
        const auto children = Children(current.window);
        if (!children) {
            continue;
        }
        for (auto it = children->rbegin(); it != children->rend(); ++it) {
            stack.push_back({*it, current.depth + 1});
        }
    }
    return result;
}

WindowId X11Desktop::Foreground() const {
    if (HasWindowManager()) {
        std::vector<unsigned long> active;
        if (ReadCardinals(root_, atoms_->activeWindow, XA_WINDOW, 1, active) == Lookup::Found) {
            return active.empty() ? kNoWindow : static_cast<WindowId>(active[0]);
        }
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    if (focus == None || focus == PointerRoot || focus == root_) {
        return kNoWindow;
    }
    return ToId(TopLevelOf(focus));
}

void X11Desktop::SendClientMessage(Window window, Atom type, const long (&data)[5]) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(std::begin(data), std::end(data), event.xclient.data.l);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool X11Desktop::BringToFront(WindowId window) {
    const auto x = ToXWindow(window);
    if (!x || !GetAttributes(*x, "BringToFront")) {
        return false;
    }
    XErrorTrap trap(display_);
    if (HasWindowManager()) {
        // Source "pager": window managers honour it without focus-stealing prevention.
        const long data[5] = {kSourcePager, CurrentTime, 0, 0, 0};
        SendClientMessage(*x, atoms_->activeWindow, data);
        XRaiseWindow(display_, *x);
    } else {
        XRaiseWindow(display_, *x);
        // BadMatch when the window is not viewable: it stays unfocused, which is all we can do.
        XSetInputFocus(display_, *x, RevertToParent, CurrentTime);
    }
    if (trap.Finish() != 0) {
        Remember(trap.Describe("XRaiseWindow/XSetInputFocus") + " for BringToFront");
        return IsWindow(window);
    }
    return true;
}

bool X11Desktop::MoveWindow(WindowId window, const Rect& outer) {
    const auto x = ToXWindow(window);
    if (!x) {
        return false;
    }
    const auto attributes = GetAttributes(*x, "MoveWindow");
    if (!attributes) {
        return false;
    }
    XErrorTrap trap(display_);
    if (HasWindowManager() && IsManagedClient(*x)) {
        std::vector<unsigned long> extents;
        ReadCardinals(*x, atoms_->frameExtents, XA_CARDINAL, 4, extents);
        extents.resize(4, 0);
        const long left = static_cast<long>(extents[0]);
        const long right = static_cast<long>(extents[1]);
        const long top = static_cast<long>(extents[2]);
        const long bottom = static_cast<long>(extents[3]);
        // Static gravity: the numbers are the client's own position, so no window manager
        // has to guess how big its frame is.
        const long data[5] = {StaticGravity | kMoveResizeAllFields | (kSourcePager << 12),
                              outer.left + left, outer.top + top,
                              std::max(1L, outer.Width() - left - right),
                              std::max(1L, outer.Height() - top - bottom)};
        SendClientMessage(*x, atoms_->moveResizeWindow, data);
    } else {
        const int border = attributes->border_width;
        XMoveResizeWindow(display_, *x, outer.left, outer.top,
                          static_cast<unsigned>(std::max(1, outer.Width() - 2 * border)),
                          static_cast<unsigned>(std::max(1, outer.Height() - 2 * border)));
    }
    if (trap.Finish() != 0) {
        Remember(trap.Describe("XMoveResizeWindow") + " for MoveWindow");
        return false;
    }
    return true;
}

bool X11Desktop::IsOwnWindow(WindowId window) const {
    return ProcessOf(window) == static_cast<long>(getpid());
}

std::optional<long> X11Desktop::ProcessOf(WindowId window) const {
    const auto x = ToXWindow(window);
    if (!x) {
        return std::nullopt;
    }
    std::vector<unsigned long> pid;
    if (ReadCardinals(*x, atoms_->netWmPid, XA_CARDINAL, 1, pid) != Lookup::Found || pid.empty()) {
        return std::nullopt;
    }
    return static_cast<long>(pid[0]);
}

// --- capture -----------------------------------------------------------------------------

bool X11Desktop::Capture(Point topLeft, int width, int height, Image24& out) const {
    if (!capture_->Capture(topLeft, width, height, out)) {
        Remember(capture_->LastError());
        return false;
    }
    return true;
}

bool X11Desktop::CaptureWindow(WindowId window, Point topLeft, int width, int height,
                               Image24& out) const {
    const std::optional<Window> xWindow = ToXWindow(window);
    if (!xWindow) {
        out = Image24{};
        Remember("no window to read");
        return false;
    }
    if (!capture_->CaptureWindow(*xWindow, topLeft, width, height, out)) {
        Remember(capture_->LastError());
        return false;
    }
    return true;
}

std::string X11Desktop::CaptureSource(WindowId window) const {
    const std::optional<Window> xWindow = ToXWindow(window);
    if (!xWindow) {
        return {};
    }
    switch (capture_->SourceFor(*xWindow)) {
        case ScreenCapture::Source::CompositePixmap:
            return "pixmap";
        case ScreenCapture::Source::WindowContents:
            return "window";
        case ScreenCapture::Source::RootWindow:
            return "root";
        case ScreenCapture::Source::NotChosen:
            break;
    }
    return {};
}

// --- input -------------------------------------------------------------------------------

bool X11Desktop::CanSendInput() const {
    if (!hasXTest_) {
        return false;
    }
    // XTEST's own devices are always listed; the events it makes go through the server's
    // input devices, and rootless XWayland has none until its compositor gives it a seat
    // (then "xwayland-pointer:N"). A server with no pointer of its own gets no clicks.
    int count = 0;
    XErrorTrap trap(display_);
    XDeviceInfo* devices = XListInputDevices(display_, &count);
    bool pointer = false;
    for (int i = 0; devices != nullptr && i < count; ++i) {
        const XDeviceInfo& device = devices[i];
        const std::string name = device.name != nullptr ? device.name : "";
        if (device.use == IsXExtensionPointer && name.find("XTEST") == std::string::npos) {
            pointer = true;
        }
    }
    if (devices != nullptr) {
        XFreeDeviceList(devices);
    }
    if (trap.Finish() != 0) {
        Remember(trap.Describe("XListInputDevices"));
        return false;
    }
    if (!pointer) {
        Remember("no pointer device on the X server but XTEST's (XWayland without a seat?)");
    }
    return pointer;
}

void X11Desktop::MovePointer(Point screen) {
    if (!CanSendInput()) {
        return;
    }
    XTestFakeMotionEvent(display_, DefaultScreen(display_), screen.x, screen.y, CurrentTime);
    XFlush(display_);
}

namespace {
// XTest presses physical buttons; the server's pointer mapping then makes them logical.
unsigned PhysicalButtonNumber(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return 1;
        case MouseButton::Middle:
            return 2;
        case MouseButton::Right:
            return 3;
    }
    return 1;
}
}  // namespace

void X11Desktop::SendButton(MouseButton button, bool down) {
    if (!CanSendInput()) {
        return;
    }
    XTestFakeButtonEvent(display_, PhysicalButtonNumber(button), down ? True : False,
                         CurrentTime);
    XFlush(display_);
}

void X11Desktop::BeginExclusive() { XGrabServer(display_); }

void X11Desktop::EndExclusive() {
    XUngrabServer(display_);
    XFlush(display_);
}

void X11Desktop::SendKey(Key key, bool down) {
    if (!CanSendInput()) {
        return;
    }
    const KeySym keysym = key == Key::Control ? XK_Control_L : XK_0;
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0) {
        Remember(std::string("XKeysymToKeycode: no key produces ") + XKeysymToString(keysym));
        return;
    }
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    XFlush(display_);
}

X11Desktop::PointerState X11Desktop::QueryPointer() const {
    Window rootReturn = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int localX = 0;
    int localY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &localX, &localY, &mask);
    return PointerState{Point{rootX, rootY}, mask};
}

Point X11Desktop::CursorPos() const { return QueryPointer().root; }

std::optional<unsigned> X11Desktop::PhysicalButtonMask(MouseButton button) const {
    unsigned char map[256] = {};
    const int count = XGetPointerMapping(display_, map, sizeof map);
    return PhysicalButtonMask(button, map, count);
}

std::optional<unsigned> X11Desktop::PhysicalButtonMask(MouseButton button,
                                                       const unsigned char* map, int count) {
    const unsigned physical = PhysicalButtonNumber(button);
    if (count < static_cast<int>(physical)) {
        return std::nullopt;
    }
    const unsigned logical = map[physical - 1];
    // Core state masks exist for logical buttons 1 to 5 only; 0 means disabled.
    if (logical < 1 || logical > 5) {
        return std::nullopt;
    }
    return static_cast<unsigned>(Button1Mask) << (logical - 1);
}

bool X11Desktop::IsButtonDown(MouseButton button) const {
    const auto bit = PhysicalButtonMask(button);
    if (!bit) {
        return false;
    }
    return (QueryPointer().mask & *bit) != 0;
}

bool X11Desktop::IsAnyButtonDown() const {
    // One mapping and one pointer query for the three buttons, not one of each per button.
    unsigned char map[256] = {};
    const int count = XGetPointerMapping(display_, map, sizeof map);
    const unsigned mask = QueryPointer().mask;
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        const auto bit = PhysicalButtonMask(button, map, count);
        if (bit && (mask & *bit) != 0) {
            return true;
        }
    }
    return false;
}

bool X11Desktop::ButtonsSwapped() const {
    unsigned char map[256] = {};
    const int count = XGetPointerMapping(display_, map, sizeof map);
    return count >= 1 && map[0] == 3;
}

Size X11Desktop::ScreenSize() const {
    Window rootReturn = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display_, root_, &rootReturn, &x, &y, &width, &height, &border, &depth) ==
        0) {
        Remember("XGetGeometry of the root window failed");
        return Size{};
    }
    return Size{static_cast<int>(width), static_cast<int>(height)};
}

int X11Desktop::Dpi() const {
    constexpr int kUnknownDpi = 96;
    constexpr long kMaxResourceBytes = 1 << 20;
    // Read fresh rather than XResourceManagerString's copy from connection time, so that a
    // desktop setting changed since is seen.
    Atom actualType = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    if (ReadProperty(root_, XA_RESOURCE_MANAGER, XA_STRING, kMaxResourceBytes, actualType,
                     format, bytes) == Lookup::Found &&
        format == 8) {
        if (const auto dpi = ParseXftDpi(std::string(bytes.begin(), bytes.end()))) {
            return *dpi;
        }
    }
    const int screen = DefaultScreen(display_);
    const int widthMm = DisplayWidthMM(display_, screen);
    if (widthMm <= 0) {
        return kUnknownDpi;
    }
    const int dpi = static_cast<int>(std::lround(DisplayWidth(display_, screen) * 25.4 / widthMm));
    return dpi > 0 ? dpi : kUnknownDpi;
}

}  // namespace platform::x11
