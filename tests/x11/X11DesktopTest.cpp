// The X11 port against a real X server: a private Xvfb, once bare and once under openbox,
// with separate client processes whose windows and received input the tests inspect.
// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/x11/X11Desktop.h"
#include "tests/x11/Pattern.h"
#include "tests/x11/TestClient.h"
#include "tests/x11/Wait.h"
#include "tests/x11/XServer.h"

namespace {

using platform::Image24;
using platform::kNoWindow;
using platform::MouseButton;
using platform::Point;
using platform::Rect;
using platform::WindowId;
using platform::WindowKind;
using platform::x11::X11Desktop;
using x11test::TestClient;
using x11test::XServer;

// Window managers act asynchronously; a state the test waits for must arrive within this.
constexpr std::chrono::milliseconds kSettleLimit{5000};
constexpr std::chrono::milliseconds kSettleStep{10};

bool WaitUntil(const std::function<bool()>& condition) {
    return x11test::WaitUntil(condition, kSettleLimit, kSettleStep);
}

// The two shared servers, started on first use and ended when the test program ends.
class Servers : public ::testing::Environment {
public:
    static XServer* Get(bool windowManager) {
        auto& slot = servers_[windowManager ? 1 : 0];
        if (!slot) {
            std::string error;
            slot = XServer::Start({.windowManager = windowManager}, error);
            if (!slot) {
                ADD_FAILURE() << error;
            }
        }
        return slot.get();
    }
    void TearDown() override {
        for (auto& server : servers_) {
            server.reset();
        }
    }

private:
    static inline std::unique_ptr<XServer> servers_[2];
};

// The test's own connection, for what a test does behind the desktop's back.
class Probe {
public:
    explicit Probe(const std::string& displayName)
        : display_(XOpenDisplay(displayName.c_str())) {}
    ~Probe() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Display* operator*() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }

    Window CreateWindow(int x, int y, int width, int height, bool map) {
        Window window = XCreateSimpleWindow(display_, Root(), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
        if (map) {
            XMapWindow(display_, window);
        }
        XSync(display_, False);
        return window;
    }
    void Destroy(Window window) {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }
    // The root-relative rectangle of the root's child that holds `window` (its WM frame).
    Rect FrameRect(Window window) {
        Window current = window;
        for (;;) {
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            XQueryTree(display_, current, &root, &parent, &children, &count);
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root || parent == None) {
                break;
            }
            current = parent;
        }
        XWindowAttributes a{};
        XGetWindowAttributes(display_, current, &a);
        return Rect{a.x, a.y, a.x + a.width + 2 * a.border_width,
                    a.y + a.height + 2 * a.border_width};
    }

private:
    Display* display_;
};

class X11DesktopTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        server_ = Servers::Get(GetParam());
        ASSERT_NE(server_, nullptr);
        std::string error;
        desktop_ = X11Desktop::Open(server_->DisplayName().c_str(), error);
        ASSERT_NE(desktop_, nullptr) << error;
        probe_ = std::make_unique<Probe>(server_->DisplayName());
        ASSERT_NE(**probe_, nullptr);
        desktop_->MovePointer({0, 0});
        // The clients of the previous test are gone, and the window manager has seen them go
        // (it moves the focus when it does, and must not do so in the middle of this test).
        ASSERT_TRUE(WaitUntil([&] { return desktop_->TopLevelWindows().empty(); }));
    }
    void TearDown() override {
        if (desktop_) {
            EXPECT_EQ(desktop_->UnexpectedErrors(), 0u) << desktop_->LastError();
        }
    }

    std::unique_ptr<TestClient> StartClient(const std::vector<std::string>& arguments) {
        std::string error;
        auto client = TestClient::Start(*server_, arguments, error);
        EXPECT_NE(client, nullptr) << error;
        if (client) {
            const WindowId window = client->Window();
            EXPECT_TRUE(WaitUntil([&] { return desktop_->IsVisible(window); }));
            if (GetParam()) {
                // Managed: wait until the window manager lists it and has framed it.
                EXPECT_TRUE(WaitUntil([&] {
                    const auto list = desktop_->TopLevelWindows();
                    return std::find(list.begin(), list.end(), window) != list.end();
                }));
            }
        }
        return client;
    }

    // The test clients' windows in the order the desktop lists them.
    std::vector<WindowId> Listed(const std::vector<WindowId>& ours) {
        std::vector<WindowId> result;
        for (WindowId window : desktop_->TopLevelWindows()) {
            if (std::find(ours.begin(), ours.end(), window) != ours.end()) {
                result.push_back(window);
            }
        }
        return result;
    }

    XServer* server_ = nullptr;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<Probe> probe_;
};

INSTANTIATE_TEST_SUITE_P(WindowManager, X11DesktopTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "Bare"; });

TEST_P(X11DesktopTest, ListsWindowsTopmostFirstAfterRaisingAndLowering) {
    auto a = StartClient({"--title", "A", "--x", "10", "--y", "10"});
    auto b = StartClient({"--title", "B", "--x", "60", "--y", "60"});
    auto c = StartClient({"--title", "C", "--x", "110", "--y", "110"});
    ASSERT_TRUE(a && b && c);
    const std::vector<WindowId> ours{a->Window(), b->Window(), c->Window()};
    using Order = std::vector<WindowId>;
    EXPECT_TRUE(WaitUntil([&] { return Listed(ours) == Order{ours[2], ours[1], ours[0]}; }));

    ASSERT_TRUE(a->Command("raise"));
    EXPECT_TRUE(WaitUntil([&] { return Listed(ours) == Order{ours[0], ours[2], ours[1]}; }));
    ASSERT_TRUE(c->Command("lower"));
    EXPECT_TRUE(WaitUntil([&] { return Listed(ours) == Order{ours[0], ours[1], ours[2]}; }));
    EXPECT_TRUE(desktop_->BringToFront(ours[2]));
    EXPECT_TRUE(WaitUntil([&] { return Listed(ours).front() == ours[2]; }));
}

TEST_P(X11DesktopTest, ReadsClassAndTitles) {
    struct Case {
        std::vector<std::string> arguments;
        std::string className;
        std::string instanceName;
        std::string title;
    };
    const Case cases[] = {
        {{"--class", "Chromium", "--instance", "chromium", "--title", "Vexa - Runevault"},
         "Chromium",
         "chromium",
         "Vexa - Runevault"},
        {{"--class", "Firefox-esr", "--instance", "Navigator", "--title", "Kärtchen – ♠♥♦♣ 日本"},
         "Firefox-esr",
         "Navigator",
         "Kärtchen – ♠♥♦♣ 日本"},
        // No _NET_WM_NAME: the Latin-1 WM_NAME, turned into UTF-8.
        {{"--no-title", "--legacy-title", "Café Crème"}, "ZindleTest", "zindle-test", "Café Crème"},
        {{"--no-title", "--instance", ""}, "ZindleTest", "", ""},
    };
    for (const Case& c : cases) {
        auto client = StartClient(c.arguments);
        ASSERT_TRUE(client);
        EXPECT_EQ(desktop_->ClassName(client->Window()), c.className);
        EXPECT_EQ(desktop_->InstanceName(client->Window()), c.instanceName);
        EXPECT_EQ(desktop_->Title(client->Window()), c.title);
    }
}

TEST_P(X11DesktopTest, KindFollowsWindowType) {
    struct Case {
        std::vector<std::string> arguments;
        WindowKind kind;
    };
    const Case cases[] = {
        {{"--type", "none"}, WindowKind::Normal},
        {{"--type", "normal"}, WindowKind::Normal},
        {{"--type", "dialog"}, WindowKind::Dialog},
        {{"--type", "dock"}, WindowKind::Other},
        {{"--type", "tooltip"}, WindowKind::Other},
        {{"--type", "notification"}, WindowKind::Other},
        {{"--override-redirect"}, WindowKind::Other},
    };
    for (const Case& c : cases) {
        std::string error;
        // Straight from the client: docks and override-redirect windows are never listed.
        auto client = TestClient::Start(*server_, c.arguments, error);
        ASSERT_TRUE(client) << error;
        EXPECT_EQ(desktop_->Kind(client->Window()), c.kind) << c.arguments.back();
    }
}

TEST_P(X11DesktopTest, OuterRectIsTheFrameAroundTheClient) {
    auto client = StartClient({"--x", "200", "--y", "150", "--width", "400", "--height", "300"});
    ASSERT_TRUE(client);
    const auto outer = desktop_->OuterRect(client->Window());
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(outer && origin);
    EXPECT_EQ(*outer, probe_->FrameRect(static_cast<Window>(client->Window())));
    if (GetParam()) {
        // Openbox draws a title bar: the client sits below the frame's top.
        EXPECT_GT(origin->y, outer->top);
        EXPECT_GT(outer->Width(), 400);
    } else {
        EXPECT_EQ(*outer, (Rect{200, 150, 600, 450}));
        EXPECT_EQ(*origin, (Point{200, 150}));
    }
}

TEST_P(X11DesktopTest, MinimisedWindowsAreSeenAsSuch) {
    auto client = StartClient({"--title", "Minimise me"});
    ASSERT_TRUE(client);
    const WindowId window = client->Window();
    EXPECT_FALSE(desktop_->IsMinimised(window));
    // Without a window manager nobody iconifies; an unmapped window is the nearest thing.
    ASSERT_TRUE(client->Command(GetParam() ? "iconify" : "unmap"));
    EXPECT_TRUE(WaitUntil([&] { return desktop_->IsMinimised(window); }));
    // A window manager marks the window hidden before it unmaps it: the window is minimised
    // first and out of sight a moment later.
    EXPECT_TRUE(WaitUntil([&] { return !desktop_->IsVisible(window); }));
    if (!GetParam()) {
        const auto list = desktop_->TopLevelWindows();
        EXPECT_EQ(std::find(list.begin(), list.end(), window), list.end());
    }
    EXPECT_TRUE(desktop_->BringToFront(window));
    if (GetParam()) {
        // Activation by a pager restores an iconified window.
        EXPECT_TRUE(WaitUntil([&] { return !desktop_->IsMinimised(window); }));
    }
}

TEST_P(X11DesktopTest, ForegroundFollowsBringToFront) {
    auto a = StartClient({"--title", "A", "--x", "10", "--y", "10"});
    auto b = StartClient({"--title", "B", "--x", "300", "--y", "300"});
    ASSERT_TRUE(a && b);
    for (WindowId window : {a->Window(), b->Window(), a->Window()}) {
        EXPECT_TRUE(desktop_->BringToFront(window));
        EXPECT_TRUE(WaitUntil([&] { return desktop_->Foreground() == window; }))
            << "foreground " << desktop_->Foreground() << " wanted " << window;
    }
}

TEST_P(X11DesktopTest, CapturesAWindowPixelExactThroughEveryPath) {
    auto client = StartClient(
        {"--x", "37", "--y", "53", "--width", "301", "--height", "203", "--pattern", "3"});
    ASSERT_TRUE(client);
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    for (bool shared : {true, false}) {
        std::string error;
        auto desktop = X11Desktop::Open(server_->DisplayName().c_str(),
                                        X11Desktop::Options{.useSharedMemory = shared}, error);
        ASSERT_TRUE(desktop) << error;
        EXPECT_EQ(desktop->UsesSharedMemory(), shared);
        Image24 image;
        ASSERT_TRUE(desktop->Capture(*origin, 301, 203, image)) << desktop->LastError();
        ASSERT_EQ(image.width, 301);
        ASSERT_EQ(image.height, 203);
        ASSERT_EQ(image.stride, 904);  // 903 rounded up to a multiple of 4
        ASSERT_EQ(image.bits.size(), 904u * 203);
        int wrong = 0;
        for (int y = 0; y < 203; ++y) {
            const std::uint8_t* row = image.bits.data() + (202 - y) * image.stride;
            for (int x = 0; x < 301; ++x) {
                const x11test::Rgb want = x11test::PatternPixel(3, x, y);
                const x11test::Rgb got{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
                wrong += got == want ? 0 : 1;
            }
            wrong += row[903] == 0 ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << (shared ? "shared memory" : "XGetImage");
    }
}

// The reader alternates between the whole window and small rectangles (the click gate's
// looks); each size must come out exact whatever size came before it.
TEST_P(X11DesktopTest, CapturesOfChangingSizesStayPixelExact) {
    auto client = StartClient(
        {"--x", "37", "--y", "53", "--width", "301", "--height", "203", "--pattern", "3"});
    ASSERT_TRUE(client);
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    struct Case {
        int x, y, width, height;  // within the window
    };
    const Case cases[] = {{0, 0, 301, 203}, {5, 7, 13, 11},  {0, 0, 301, 203}, {100, 50, 201, 3},
                          {1, 1, 299, 201}, {300, 202, 1, 1}, {2, 3, 150, 200}, {0, 0, 301, 203}};
    Image24 image;  // one image for all, as the reader reuses its rows
    for (const Case& c : cases) {
        ASSERT_TRUE(desktop_->Capture({origin->x + c.x, origin->y + c.y}, c.width, c.height,
                                      image))
            << desktop_->LastError();
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            const std::uint8_t* row = image.bits.data() + (c.height - 1 - y) * image.stride;
            for (int x = 0; x < c.width; ++x) {
                const x11test::Rgb want = x11test::PatternPixel(3, c.x + x, c.y + y);
                const x11test::Rgb got{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
                wrong += got == want ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST_P(X11DesktopTest, CaptureOutsideTheScreenIsBlack) {
    auto client = StartClient(
        {"--x", "0", "--y", "0", "--width", "64", "--height", "64", "--pattern", "1"});
    ASSERT_TRUE(client);
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    // 10 columns and 10 rows beyond the top-left corner of the window's client area, which
    // for the bare server is the screen's corner.
    const Point topLeft{origin->x - 10, origin->y - 10};
    Image24 image;
    ASSERT_TRUE(desktop_->Capture(topLeft, 30, 30, image));
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = image.bits.data() + (29 - y) * image.stride + 3 * x;
        return x11test::Rgb{p[2], p[1], p[0]};
    };
    if (!GetParam()) {
        EXPECT_EQ(pixel(0, 0), (x11test::Rgb{}));
        EXPECT_EQ(pixel(9, 29), (x11test::Rgb{}));
        EXPECT_EQ(pixel(29, 9), (x11test::Rgb{}));
    }
    EXPECT_EQ(pixel(10, 10), x11test::PatternPixel(1, 0, 0));
    EXPECT_EQ(pixel(29, 29), x11test::PatternPixel(1, 19, 19));

    const auto size = desktop_->ScreenSize();
    struct Case {
        Point topLeft;
        int width;
        int height;
    };
    const Case offScreen[] = {{{-100, -100}, 50, 50},
                              {{size.width, 0}, 8, 8},
                              {{0, size.height + 5}, 8, 8},
                              {{2147483600, 2147483600}, 40, 40}};
    for (const Case& c : offScreen) {
        ASSERT_TRUE(desktop_->Capture(c.topLeft, c.width, c.height, image));
        EXPECT_EQ(std::count(image.bits.begin(), image.bits.end(), 0),
                  static_cast<long>(image.bits.size()));
    }
}

TEST_P(X11DesktopTest, EmptyOrHugeCaptureRectanglesGiveEmptyImages) {
    const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {0, 0},
                                         {100000, 10}, {10, 2000000000}};
    for (const auto& [width, height] : sizes) {
        Image24 image{3, 3, 12, std::vector<std::uint8_t>(36, 7)};
        EXPECT_FALSE(desktop_->Capture({0, 0}, width, height, image));
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_TRUE(image.bits.empty());
        EXPECT_FALSE(desktop_->LastError().empty());
    }
}

TEST_P(X11DesktopTest, ClickArrivesAtExactlyThePointAndPointerComesBack) {
    auto client = StartClient({"--x", "120", "--y", "90", "--width", "200", "--height", "150"});
    ASSERT_TRUE(client);
    ASSERT_TRUE(desktop_->BringToFront(client->Window()));
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    struct Case {
        MouseButton button;
        unsigned xButton;
        Point inWindow;
    };
    const Case cases[] = {{MouseButton::Left, 1, {37, 21}},
                          {MouseButton::Right, 3, {0, 0}},
                          {MouseButton::Middle, 2, {199, 149}}};
    for (const Case& c : cases) {
        const Point before{700, 600};
        desktop_->MovePointer(before);
        ASSERT_EQ(desktop_->CursorPos(), before);
        // What a click with the pointer put back does, step by step. The pointer goes back
        // only once the release has arrived: a window manager that grabs the button on a
        // press replays the release where the pointer is by then.
        const Point saved = desktop_->CursorPos();
        desktop_->MovePointer({origin->x + c.inWindow.x, origin->y + c.inWindow.y});
        desktop_->SendButton(c.button, true);
        EXPECT_TRUE(WaitUntil([&] { return desktop_->IsButtonDown(c.button); }));
        EXPECT_TRUE(desktop_->IsAnyButtonDown());
        const std::string where =
            std::to_string(c.inWindow.x) + " " + std::to_string(c.inWindow.y);
        EXPECT_EQ(client->NextLine(), "press " + std::to_string(c.xButton) + " " + where);
        desktop_->SendButton(c.button, false);
        EXPECT_EQ(client->NextLine(), "release " + std::to_string(c.xButton) + " " + where);
        desktop_->MovePointer(saved);

        EXPECT_EQ(desktop_->CursorPos(), before);
        EXPECT_FALSE(desktop_->IsButtonDown(c.button));
        EXPECT_FALSE(desktop_->IsAnyButtonDown());
    }
}

// Window managers are replaced and restarted while the companion runs: the one that went is
// no longer believed in, the next one is found.
TEST_P(X11DesktopTest, AWindowManagerThatGoesAndComesIsNoticed) {
    if (GetParam()) {
        GTEST_SKIP() << "stands in for a window manager on the bare server";
    }
    Display* display = **probe_;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom stacking = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    // Unmapped, so only a manager's list names it.
    Window listed = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(display, root, stacking, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&listed), 1);
    const auto startManager = [&] {
        Window own = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(display, own, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&own), 1);
        XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&own), 1);
        XSync(display, False);
        return own;
    };
    const std::vector<WindowId> managed{static_cast<WindowId>(listed)};

    const Window first = startManager();
    EXPECT_EQ(desktop_->TopLevelWindows(), managed);
    EXPECT_EQ(desktop_->TopLevelWindows(), managed);
    XDestroyWindow(display, first);  // died; the root's property stays behind
    XSync(display, False);
    EXPECT_TRUE(desktop_->TopLevelWindows().empty());
    const Window second = startManager();
    EXPECT_EQ(desktop_->TopLevelWindows(), managed);

    XDeleteProperty(display, root, check);
    XDeleteProperty(display, root, stacking);
    XDestroyWindow(display, second);
    XDestroyWindow(display, listed);
    XSync(display, False);
    EXPECT_TRUE(desktop_->TopLevelWindows().empty());
}

TEST_P(X11DesktopTest, SwappedButtonsAreReportedAndMapPhysicalToLogical) {
    auto client = StartClient({"--x", "120", "--y", "90"});
    ASSERT_TRUE(client);
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    EXPECT_FALSE(desktop_->ButtonsSwapped());

    unsigned char normal[256];
    const int count = XGetPointerMapping(**probe_, normal, sizeof normal);
    ASSERT_GE(count, 3);
    unsigned char swapped[256];
    std::copy(normal, normal + count, swapped);
    std::swap(swapped[0], swapped[2]);
    ASSERT_EQ(XSetPointerMapping(**probe_, swapped, count), MappingSuccess);
    XSync(**probe_, False);
    EXPECT_TRUE(desktop_->ButtonsSwapped());

    // The caller asked for the user's primary button and, the buttons being swapped, sends
    // the physical right one: the application sees its button 1.
    desktop_->MovePointer({origin->x + 5, origin->y + 6});
    desktop_->SendButton(MouseButton::Right, true);
    EXPECT_TRUE(WaitUntil([&] { return desktop_->IsButtonDown(MouseButton::Right); }));
    EXPECT_FALSE(desktop_->IsButtonDown(MouseButton::Left));
    EXPECT_TRUE(desktop_->IsAnyButtonDown());
    desktop_->SendButton(MouseButton::Right, false);
    EXPECT_EQ(client->NextLine(), "press 1 5 6");
    EXPECT_EQ(client->NextLine(), "release 1 5 6");

    ASSERT_EQ(XSetPointerMapping(**probe_, normal, count), MappingSuccess);
    XSync(**probe_, False);
    EXPECT_FALSE(desktop_->ButtonsSwapped());
}

TEST_P(X11DesktopTest, ControlZeroArrivesAsOneKeySequence) {
    auto client = StartClient({"--x", "50", "--y", "50"});
    ASSERT_TRUE(client);
    ASSERT_TRUE(desktop_->BringToFront(client->Window()));
    ASSERT_TRUE(WaitUntil([&] { return desktop_->Foreground() == client->Window(); }));
    ASSERT_TRUE(WaitUntil([&] {
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus(**probe_, &focus, &revertTo);
        return focus == static_cast<Window>(client->Window());
    }));
    // Keyboard focus follows the pointer for some window managers; keep it inside.
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    desktop_->MovePointer({origin->x + 10, origin->y + 10});

    desktop_->SendKey(platform::Key::Control, true);
    desktop_->SendKey(platform::Key::Digit0, true);
    desktop_->SendKey(platform::Key::Digit0, false);
    desktop_->SendKey(platform::Key::Control, false);
    const std::string control = std::to_string(ControlMask);
    EXPECT_EQ(client->NextLine(), "keypress Control_L 0");
    EXPECT_EQ(client->NextLine(), "keypress 0 " + control);
    EXPECT_EQ(client->NextLine(), "keyrelease 0 " + control);
    EXPECT_EQ(client->NextLine(), "keyrelease Control_L " + control);
}

TEST_P(X11DesktopTest, WindowAtAndParentClimbStopAtTheClient) {
    auto client = StartClient({"--x", "300", "--y", "200", "--child"});
    ASSERT_TRUE(client);
    const auto origin = desktop_->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    // The child sits at (10, 10) to (30, 30) of the client.
    EXPECT_EQ(desktop_->WindowAt({origin->x + 15, origin->y + 15}), client->Child());
    EXPECT_EQ(desktop_->WindowAt({origin->x + 50, origin->y + 50}), client->Window());
    EXPECT_EQ(desktop_->Parent(client->Child()), client->Window());
    EXPECT_EQ(desktop_->Parent(client->Window()), desktop_->DesktopWindow());
    EXPECT_EQ(desktop_->Parent(desktop_->DesktopWindow()), kNoWindow);
    EXPECT_EQ(desktop_->WindowAt({-1, 5}), kNoWindow);
    EXPECT_EQ(desktop_->WindowAt({5, desktop_->ScreenSize().height}), kNoWindow);

    const auto below = desktop_->Descendants(client->Window());
    EXPECT_EQ(below, std::vector<WindowId>{client->Child()});
    const auto all = desktop_->Descendants(desktop_->DesktopWindow());
    EXPECT_NE(std::find(all.begin(), all.end(), client->Child()), all.end());
}

TEST_P(X11DesktopTest, OwnWindowsAreThoseCarryingOurPid) {
    auto theirs = StartClient({"--title", "theirs"});
    auto ours = StartClient({"--title", "ours", "--pid", std::to_string(getpid())});
    auto unset = StartClient({"--title", "no pid", "--pid", "none"});
    ASSERT_TRUE(theirs && ours && unset);
    EXPECT_FALSE(desktop_->IsOwnWindow(theirs->Window()));
    EXPECT_TRUE(desktop_->IsOwnWindow(ours->Window()));
    EXPECT_FALSE(desktop_->IsOwnWindow(unset->Window()));
}

TEST_P(X11DesktopTest, MoveWindowPlacesTheOuterRectangle) {
    auto client = StartClient({"--x", "10", "--y", "10", "--width", "227", "--height", "328"});
    ASSERT_TRUE(client);
    const WindowId window = client->Window();
    const auto before = desktop_->OuterRect(window);
    ASSERT_TRUE(before);
    const Rect wanted{400, 300, 400 + before->Width() + 20, 300 + before->Height() + 10};
    ASSERT_TRUE(desktop_->MoveWindow(window, wanted));
    EXPECT_TRUE(WaitUntil([&] { return desktop_->OuterRect(window) == wanted; }))
        << "got " << desktop_->OuterRect(window)->left << "," << desktop_->OuterRect(window)->top
        << " " << desktop_->OuterRect(window)->Width() << "x"
        << desktop_->OuterRect(window)->Height();
}

TEST_P(X11DesktopTest, WindowDestroyedAfterEnumerationAnswersNone) {
    auto client = StartClient({"--title", "Short-lived", "--x", "500", "--y", "400"});
    ASSERT_TRUE(client);
    const WindowId window = client->Window();
    const auto listed = desktop_->TopLevelWindows();
    ASSERT_NE(std::find(listed.begin(), listed.end(), window), listed.end());
    const auto outer = desktop_->OuterRect(window);
    ASSERT_TRUE(outer);
    ASSERT_TRUE(client->Command("destroy"));

    EXPECT_FALSE(desktop_->OuterRect(window));
    // The screen itself is still there to capture.
    Image24 image;
    EXPECT_TRUE(desktop_->Capture({outer->left, outer->top}, outer->Width(), outer->Height(),
                                  image));
    EXPECT_FALSE(desktop_->IsWindow(window));
}

// Every operation on a window id, and the answer it must give for one that names nothing.
struct Operation {
    const char* name;
    std::function<bool(X11Desktop&, WindowId)> answersNone;
};

std::vector<Operation> WindowOperations() {
    return {
        {"IsWindow", [](X11Desktop& d, WindowId w) { return !d.IsWindow(w); }},
        {"IsVisible", [](X11Desktop& d, WindowId w) { return !d.IsVisible(w); }},
        {"IsMinimised", [](X11Desktop& d, WindowId w) { return !d.IsMinimised(w); }},
        {"ClassName", [](X11Desktop& d, WindowId w) { return d.ClassName(w).empty(); }},
        {"InstanceName", [](X11Desktop& d, WindowId w) { return d.InstanceName(w).empty(); }},
        {"Title", [](X11Desktop& d, WindowId w) { return d.Title(w).empty(); }},
        {"Kind", [](X11Desktop& d, WindowId w) { return d.Kind(w) == WindowKind::Other; }},
        {"OuterRect", [](X11Desktop& d, WindowId w) { return !d.OuterRect(w); }},
        {"ClientOrigin", [](X11Desktop& d, WindowId w) { return !d.ClientOrigin(w); }},
        {"Parent", [](X11Desktop& d, WindowId w) { return d.Parent(w) == kNoWindow; }},
        {"Descendants", [](X11Desktop& d, WindowId w) { return d.Descendants(w).empty(); }},
        {"BringToFront", [](X11Desktop& d, WindowId w) { return !d.BringToFront(w); }},
        {"MoveWindow",
         [](X11Desktop& d, WindowId w) { return !d.MoveWindow(w, Rect{1, 2, 300, 400}); }},
        {"IsOwnWindow", [](X11Desktop& d, WindowId w) { return !d.IsOwnWindow(w); }},
    };
}

TEST_P(X11DesktopTest, BadWindowIdsAnswerNone) {
    auto client = StartClient({"--title", "Gone soon", "--pid", std::to_string(getpid())});
    ASSERT_TRUE(client);
    const WindowId destroyed = client->Window();
    ASSERT_TRUE(client->Command("destroy"));
    // An id of the probe's own range that it never allocated.
    const WindowId neverExisted = XAllocID(**probe_) + 0x1000;
    const std::pair<const char*, WindowId> ids[] = {{"zero", kNoWindow},
                                                    {"never existed", neverExisted},
                                                    {"destroyed", destroyed},
                                                    {"beyond 29 bits", 0x20000000},
                                                    {"beyond 32 bits", 0x100000001ULL}};
    for (const auto& [label, id] : ids) {
        for (const Operation& operation : WindowOperations()) {
            EXPECT_TRUE(operation.answersNone(*desktop_, id)) << operation.name << " " << label;
        }
    }
    EXPECT_EQ(desktop_->UnexpectedErrors(), 0u);
}

TEST_P(X11DesktopTest, DpiComesFromXftDpiElseTheScreenSize) {
    EXPECT_EQ(desktop_->Dpi(), 96);  // Xvfb -dpi 96, no resources
    auto setResources = [&](const std::string& text) {
        XChangeProperty(**probe_, probe_->Root(), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XSync(**probe_, False);
    };
    const std::pair<std::string, int> cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xcursor.size:\t24\nXft.dpi:\t120\nXft.antialias:\t1\n", 120},
        {"Xft.dpi : 110.6\n", 111},
        {"Xft.dpi:\tlarge\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpis:\t200\n", 96},
        {"Xcursor.size:\t24\n", 96},
    };
    for (const auto& [resources, dpi] : cases) {
        setResources(resources);
        EXPECT_EQ(desktop_->Dpi(), dpi) << resources;
    }
    XDeleteProperty(**probe_, probe_->Root(), XA_RESOURCE_MANAGER);
    XSync(**probe_, False);
    EXPECT_EQ(desktop_->ScreenSize(), (platform::Size{1280, 1024}));
}

// --- after a toolkit has replaced the X error handlers ---------------------------------------

// What Qt's X connection installs when QApplication is made, after the desktop was opened:
// handlers that swallow every error (and end the program on a lost connection).
int ToolkitErrorHandler(Display*, XErrorEvent*) { return 0; }

/// Installs the toolkit's handler for one test and puts back what was there.
class ToolkitHandlers {
public:
    ToolkitHandlers() : previous_(XSetErrorHandler(&ToolkitErrorHandler)) {}
    ~ToolkitHandlers() {
        EXPECT_EQ(XSetErrorHandler(previous_), &ToolkitErrorHandler)
            << "the desktop left a handler of its own installed";
    }

private:
    XErrorHandler previous_;
};

TEST(X11DesktopAfterToolkit, ErrorsAreStillSeenWhereTheRequestIsMade) {
    std::string error;
    auto server = XServer::Start({}, error);
    ASSERT_TRUE(server) << error;
    auto desktop = X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    ASSERT_TRUE(desktop->UsesSharedMemory());
    auto client = TestClient::Start(
        *server, {"--x", "40", "--y", "30", "--width", "64", "--height", "48", "--pattern", "2"},
        error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(WaitUntil([&] { return desktop->IsVisible(client->Window()); }));
    const ToolkitHandlers toolkit;

    // A window that vanished from the screen: focusing it fails with BadMatch, which the
    // call that made the request must see and name.
    ASSERT_TRUE(client->Command("unmap"));
    desktop->BringToFront(client->Window());
    EXPECT_NE(desktop->LastError().find("BadMatch"), std::string::npos) << desktop->LastError();
    ASSERT_TRUE(client->Command("map"));
    ASSERT_TRUE(WaitUntil([&] { return desktop->IsVisible(client->Window()); }));

    // An error on a window that vanished says nothing against shared memory: the next
    // capture of a live window still goes through it, pixel-exact.
    Image24 image;
    const auto origin = desktop->ClientOrigin(client->Window());
    ASSERT_TRUE(origin);
    ASSERT_TRUE(desktop->Capture(*origin, 64, 48, image)) << desktop->LastError();
    EXPECT_TRUE(desktop->UsesSharedMemory()) << desktop->LastError();
    const std::uint8_t* topRow = image.bits.data() + 47 * image.stride;
    EXPECT_EQ((x11test::Rgb{topRow[2], topRow[1], topRow[0]}), x11test::PatternPixel(2, 0, 0));
    EXPECT_EQ(desktop->UnexpectedErrors(), 0u);
}

// --- tests with servers of their own -------------------------------------------------------

TEST(X11DesktopScreen, DpiFromTheScreensMillimetres) {
    std::string error;
    auto server = XServer::Start({.dpi = 120}, error);
    ASSERT_TRUE(server) << error;
    auto desktop = X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    EXPECT_EQ(desktop->Dpi(), 120);
}

TEST(X11DesktopOpen, UnknownDisplayFailsWithTheCallNamed) {
    std::string error;
    EXPECT_EQ(X11Desktop::Open(":9999", error), nullptr);
    EXPECT_NE(error.find("XOpenDisplay"), std::string::npos) << error;
}

void LoseTheConnection() {
    std::string error;
    auto server = XServer::Start({}, error);
    if (!server) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(3);
    }
    auto desktop = X11Desktop::Open(server->DisplayName().c_str(), error);
    if (!desktop) {
        std::exit(4);
    }
    server->KillServer();
    for (int i = 0; i < 3; ++i) {
        desktop->TopLevelWindows();
    }
    std::exit(5);  // not reached: the lost connection ends the program first
}

TEST(X11DesktopDeathTest, LostConnectionIsReportedOnceAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheConnection(), ::testing::ExitedWithCode(1),
                "lost the connection to the X server on display :[0-9]+\n$");
}

// --- resources ---------------------------------------------------------------------------

/// Shared memory segments this process created and still holds. Only this process's: other
/// programs on the machine (other test runs, desktops) create and free their own meanwhile.
int SharedMemorySegments() {
    std::FILE* file = std::fopen("/proc/sysvipc/shm", "r");
    if (file == nullptr) {
        return -1;
    }
    int ours = 0;
    char line[512];
    std::fgets(line, sizeof line, file);  // the heading
    while (std::fgets(line, sizeof line, file) != nullptr) {
        long key = 0;
        long id = 0;
        unsigned long perms = 0;
        unsigned long size = 0;
        long creator = 0;
        if (std::sscanf(line, "%ld %ld %lo %lu %ld", &key, &id, &perms, &size, &creator) == 5 &&
            creator == static_cast<long>(getpid())) {
            ++ours;
        }
    }
    std::fclose(file);
    return ours;
}

#ifdef ZINDLE_HAVE_XRES
}  // namespace
#include <X11/extensions/XRes.h>
namespace {

// Server resources of every client by type name (PIXMAP, GC, ShmSeg, ...).
std::map<std::string, long> ServerResources(Display* display) {
    std::map<std::string, long> totals;
    int clientCount = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(display, &clientCount, &clients) == 0) {
        return totals;
    }
    for (int i = 0; i < clientCount; ++i) {
        int typeCount = 0;
        XResType* types = nullptr;
        if (XResQueryClientResources(display, clients[i].resource_base, &typeCount, &types) ==
            0) {
            continue;
        }
        for (int t = 0; t < typeCount; ++t) {
            char* name = XGetAtomName(display, types[t].resource_type);
            totals[name != nullptr ? name : "?"] += types[t].count;
            XFree(name);
        }
        XFree(types);
    }
    XFree(clients);
    return totals;
}
#endif

TEST(X11DesktopResources, TenThousandOperationsOnVanishingWindowsLeakNothing) {
    XServer* server = Servers::Get(false);
    ASSERT_NE(server, nullptr);
    std::string error;
    auto desktop = X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    ASSERT_TRUE(desktop->UsesSharedMemory());
    Probe probe(server->DisplayName());
    const auto operations = WindowOperations();
    constexpr int kOperations = 10000;
    constexpr int kWarmUp = 50;

    int notNone = 0;
    auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const Window window = probe.CreateWindow(i % 50, i % 40, 10 + i % 7, 10 + i % 5,
                                                     i % 2 == 0);
            probe.Destroy(window);
            const Operation& operation = operations[static_cast<std::size_t>(i) % operations.size()];
            notNone += operation.answersNone(*desktop, window) ? 0 : 1;
            // A new size nearly every time, so the shared segment is replaced again and again.
            Image24 image;
            notNone += desktop->Capture({i % 100, i % 90}, 8 + i % 13, 8 + i % 11, image) ? 0 : 1;
        }
    };
    run(0, kWarmUp);
    const int segmentsBefore = SharedMemorySegments();
#ifdef ZINDLE_HAVE_XRES
    const auto resourcesBefore = ServerResources(*probe);
    ASSERT_FALSE(resourcesBefore.empty());
#endif
    run(kWarmUp, kWarmUp + kOperations);
    EXPECT_EQ(notNone, 0);
    EXPECT_TRUE(desktop->UsesSharedMemory()) << desktop->LastError();
    EXPECT_EQ(SharedMemorySegments(), segmentsBefore);
#ifdef ZINDLE_HAVE_XRES
    EXPECT_EQ(ServerResources(*probe), resourcesBefore);
#endif
    EXPECT_EQ(desktop->UnexpectedErrors(), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A client that died must not kill the test through a write to its stdin.
    signal(SIGPIPE, SIG_IGN);
    ::testing::AddGlobalTestEnvironment(new Servers);
    return RUN_ALL_TESTS();
}
