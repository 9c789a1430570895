// The click gate over the real X11 port: the window under the point as the X server stacks
// windows, override-redirect popups included, with and without a window manager.
// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "input/ClickGate.h"
#include "input/WindowPoints.h"
#include "platform/x11/X11Desktop.h"
#include "tests/x11/Wait.h"
#include "tests/x11/XServer.h"

namespace {

using input::ClickGate;
using input::ClickRefusal;
using platform::Point;

// Window managers act asynchronously; a state the test waits for must arrive within this.
bool WaitUntil(const std::function<bool()>& condition) {
    return x11test::WaitUntil(condition, std::chrono::seconds(5), std::chrono::milliseconds(10));
}

class ClickGateX11 : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string error;
        server_ = x11test::XServer::Start({.windowManager = GetParam()}, error);
        ASSERT_TRUE(server_) << error;
        display_ = XOpenDisplay(server_->DisplayName().c_str());
        ASSERT_NE(display_, nullptr);
        desktop_ = platform::x11::X11Desktop::Open(server_->DisplayName().c_str(), error);
        ASSERT_TRUE(desktop_) << error;
        game_ = Create(100, 80, 800, 600, false);
        ASSERT_TRUE(Settled());
    }

    void TearDown() override {
        desktop_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    Window Create(int x, int y, int width, int height, bool overrideRedirect) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect ? True : False;
        attributes.background_pixel = 0x336699;
        const Window window = XCreateWindow(
            display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &attributes);
        if (!overrideRedirect) {
            // Placed where the program asks, as a browser restoring its window does: the
            // manager frames it there and does not place it again after the test has read it.
            XSizeHints hints{};
            hints.flags = USPosition | USSize;
            hints.x = x;
            hints.y = y;
            hints.width = width;
            hints.height = height;
            XSetWMNormalHints(display_, window, &hints);
        }
        XMapRaised(display_, window);
        XSync(display_, False);
        return window;
    }

    void Destroy(Window window) {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }

    // The game is mapped (and framed, under a window manager) and is itself the window under
    // the point the test clicks. Something merely being there is not enough: a busy manager
    // can show the frame before it has put it in place.
    bool Settled() {
        return WaitUntil([this] {
            const auto outer = desktop_->OuterRect(game_);
            if (!outer || !desktop_->IsVisible(game_) || (GetParam() && !Framed(game_))) {
                return false;
            }
            const platform::WindowId hit = input::TopLevelAncestor(
                *desktop_, desktop_->WindowAt({outer->left + 400, outer->top + 300}));
            basis_ = {game_, *outer, {}};
            return hit == game_ && desktop_->OuterRect(game_) == outer;
        });
    }

    // Whether the window manager has reparented the window into its frame.
    bool Framed(Window window) {
        const Window parent = x11test::ParentOf(display_, window);
        return parent != None && parent != DefaultRootWindow(display_);
    }

    ClickRefusal CheckSoon(ClickRefusal expected) {
        ClickRefusal last = ClickRefusal::Passed;
        WaitUntil([&] {
            Point at{};
            last = ClickGate(*desktop_).Check(basis_, {400, 300}, at);
            return last == expected;
        });
        return last;
    }

    std::unique_ptr<x11test::XServer> server_;
    Display* display_ = nullptr;
    std::unique_ptr<platform::x11::X11Desktop> desktop_;
    Window game_ = 0;
    input::ClickBasis basis_;
};

TEST_P(ClickGateX11, WindowsOverThePointAndChangesOfTheGameAreRefused) {
    EXPECT_EQ(CheckSoon(ClickRefusal::Passed), ClickRefusal::Passed);

    // A popup over the point (menus and notifications are override-redirect).
    const Window popup = Create(basis_.outerRect.left + 380, basis_.outerRect.top + 280, 60, 60,
                                true);
    EXPECT_EQ(CheckSoon(ClickRefusal::Covered), ClickRefusal::Covered);
    Destroy(popup);
    EXPECT_EQ(CheckSoon(ClickRefusal::Passed), ClickRefusal::Passed);

    // A popup beside the point takes nothing.
    const Window beside = Create(basis_.outerRect.left + 600, basis_.outerRect.top + 280, 60, 60,
                                 true);
    EXPECT_EQ(CheckSoon(ClickRefusal::Passed), ClickRefusal::Passed);
    Destroy(beside);

    // Another program's window over the game.
    const Window cover = Create(50, 50, 1000, 800, false);
    EXPECT_EQ(CheckSoon(ClickRefusal::Covered), ClickRefusal::Covered);
    Destroy(cover);
    EXPECT_EQ(CheckSoon(ClickRefusal::Passed), ClickRefusal::Passed);

    // The game moves: the frame's rectangle no longer holds.
    XMoveWindow(display_, game_, 160, 120);
    XSync(display_, False);
    EXPECT_EQ(CheckSoon(ClickRefusal::WindowMoved), ClickRefusal::WindowMoved);

    Destroy(game_);
    EXPECT_EQ(CheckSoon(ClickRefusal::WindowGone), ClickRefusal::WindowGone);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ClickGateX11, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "openbox" : "bare");
                         });

}  // namespace
