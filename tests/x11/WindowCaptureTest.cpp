// Reading a window's own contents (X11Desktop::CaptureWindow) on real servers: a bare Xvfb,
// Xvfb under openbox, the same with a compositing manager (xcompmgr), and rootless XWayland
// from a Weston nested in Xvfb. A window partly covered by another must read as itself, and
// a window that has gone must give no picture at all.
// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11Desktop.h"
#include "tests/x11/ChildProcess.h"
#include "tests/x11/Pattern.h"
#include "tests/x11/TestClient.h"
#include "tests/x11/Wait.h"
#include "tests/x11/XServer.h"

namespace {

using platform::Image24;
using platform::Point;
using platform::WindowId;
using platform::x11::X11Desktop;
using x11test::ChildProcess;
using x11test::TestClient;
using x11test::XServer;

constexpr std::chrono::milliseconds kSettleLimit{15000};
constexpr std::chrono::milliseconds kSettleStep{20};

bool WaitUntil(const std::function<bool()>& condition) {
    return x11test::WaitUntil(condition, kSettleLimit, kSettleStep);
}

/// The desktops a window is read on.
enum class Kind { Bare, WindowManager, Compositing, XWayland };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Bare:
            return "Bare";
        case Kind::WindowManager:
            return "Openbox";
        case Kind::Compositing:
            return "OpenboxXcompmgr";
        case Kind::XWayland:
            return "WestonXWayland";
    }
    return "?";
}

/// Weston serving rootless XWayland: the X display its X clients use. With its X11 backend it
/// is a window on a private Xvfb and takes that server's pointer and keyboard as its seat;
/// headless, it has no seat at all. Everything it started ends with it.
class NestedWeston {
public:
    static std::unique_ptr<NestedWeston> Start(const XServer& host, std::string& error) {
        return Start(&host, error);
    }
    static std::unique_ptr<NestedWeston> StartHeadless(std::string& error) {
        return Start(nullptr, error);
    }

private:
    static std::unique_ptr<NestedWeston> Start(const XServer* host, std::string& error) {
        std::unique_ptr<NestedWeston> weston(new NestedWeston());
        char pattern[] = "/tmp/wl-weston-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error = "mkdtemp failed";
            return nullptr;
        }
        weston->runtimeDir_ = pattern;  // mkdtemp makes it 0700, as Wayland asks
        const std::string log = weston->runtimeDir_ + "/weston.log";
        const std::string backend = host != nullptr ? "x11-backend.so" : "headless-backend.so";
        std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + weston->runtimeDir_};
        if (host != nullptr) {
            environment.push_back("DISPLAY=" + host->DisplayName());
        }
        weston->process_ = ChildProcess::Start(
            {"weston", "--backend=" + backend, "--use-pixman", "--idle-time=0", "--xwayland",
             "--socket=wayland-zindle", "--width=1200", "--height=900", "--log=" + log},
            environment, true, -1, error);
        if (!weston->process_) {
            return nullptr;
        }
        const std::regex listening("xserver listening on display (:[0-9]+)");
        const bool up = WaitUntil([&] {
            std::ifstream in(log);
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (std::regex_search(line, match, listening)) {
                    weston->displayName_ = match[1];
                    return true;
                }
            }
            return false;
        });
        if (!up) {
            error = "Weston gave no XWayland display (see " + log + ")";
            return nullptr;
        }
        return weston;
    }

public:
    ~NestedWeston() {
        process_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
    const std::string& DisplayName() const { return displayName_; }

private:
    NestedWeston() = default;
    std::string runtimeDir_;
    std::string displayName_;
    std::optional<ChildProcess> process_;
};

bool HasProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// One desktop of each kind, started on first use, ended when the program ends.
class Desktops : public ::testing::Environment {
public:
    struct Entry {
        std::unique_ptr<XServer> xvfb;
        std::unique_ptr<NestedWeston> weston;
        std::string displayName;
    };
    /// Null, with `skip` set, when the kind's programs are not installed.
    static Entry* Get(Kind kind, std::string& skip) {
        if (kind == Kind::Compositing && !HasProgram("xcompmgr")) {
            skip = "xcompmgr is not installed (scripts/install-deps)";
            return nullptr;
        }
        if (kind == Kind::XWayland && (!HasProgram("weston") || !HasProgram("Xwayland"))) {
            skip = "weston or Xwayland is not installed (scripts/install-deps)";
            return nullptr;
        }
        Entry& entry = entries_[kind];
        if (entry.displayName.empty()) {
            std::string error;
            XServer::Config config;
            config.windowManager = kind == Kind::WindowManager || kind == Kind::Compositing;
            config.compositor = kind == Kind::Compositing;
            entry.xvfb = XServer::Start(config, error);
            if (!entry.xvfb) {
                ADD_FAILURE() << error;
                return nullptr;
            }
            entry.displayName = entry.xvfb->DisplayName();
            if (kind == Kind::XWayland) {
                entry.weston = NestedWeston::Start(*entry.xvfb, error);
                if (!entry.weston) {
                    ADD_FAILURE() << error;
                    entry.displayName.clear();
                    return nullptr;
                }
                entry.displayName = entry.weston->DisplayName();
            }
        }
        return &entry;
    }
    void TearDown() override { entries_.clear(); }

private:
    static inline std::map<Kind, Entry> entries_;
};

struct Rgb24 {
    const Image24& image;
    x11test::Rgb operator()(int x, int y) const {
        const std::uint8_t* p = image.bits.data() +
                                static_cast<std::size_t>(image.height - 1 - y) * image.stride +
                                3 * static_cast<std::size_t>(x);
        return x11test::Rgb{p[2], p[1], p[0]};
    }
};

// Pixels of columns [fromX, toX) that differ from pattern `pattern`.
int WrongPixels(const Image24& image, int pattern, int fromX, int toX) {
    int wrong = 0;
    const Rgb24 pixel{image};
    for (int y = 0; y < image.height; ++y) {
        for (int x = fromX; x < toX; ++x) {
            wrong += pixel(x, y) == x11test::PatternPixel(pattern, x, y) ? 0 : 1;
        }
    }
    return wrong;
}

class WindowCaptureTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        std::string skip;
        entry_ = Desktops::Get(GetParam(), skip);
        if (entry_ == nullptr && !skip.empty()) {
            GTEST_SKIP() << skip;
        }
        ASSERT_NE(entry_, nullptr);
        std::string error;
        desktop_ = X11Desktop::Open(entry_->displayName.c_str(), error);
        ASSERT_NE(desktop_, nullptr) << error;
    }

    std::unique_ptr<TestClient> StartClient(const std::vector<std::string>& arguments) {
        std::string error;
        auto client = TestClient::Start(entry_->displayName, arguments, error);
        EXPECT_NE(client, nullptr) << error;
        return client;
    }

    /// Whether the desktop keeps every top-level window off screen, covered parts included.
    bool Redirects() const {
        return GetParam() == Kind::Compositing || GetParam() == Kind::XWayland;
    }

    Desktops::Entry* entry_ = nullptr;
    std::unique_ptr<X11Desktop> desktop_;
};

TEST_P(WindowCaptureTest, AWindowCoveredInPartIsReadAsItself) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    auto game = StartClient({"--x", "40", "--y", "60", "--width", std::to_string(kWidth),
                             "--height", std::to_string(kHeight), "--pattern", "3"});
    ASSERT_TRUE(game);
    std::optional<Point> origin;
    ASSERT_TRUE(WaitUntil([&] {
        origin = desktop_->ClientOrigin(game->Window());
        return origin && desktop_->IsVisible(game->Window());
    }));
    // Another program's window over the right third of the game, wherever the window
    // manager put the game; override-redirect, so nothing moves it or raises the game.
    constexpr int kCoveredFrom = 200;
    auto cover = StartClient({"--x", std::to_string(origin->x + kCoveredFrom), "--y",
                              std::to_string(origin->y - 10), "--width", "150", "--height", "260",
                              "--pattern", "5", "--override-redirect"});
    ASSERT_TRUE(cover);
    ASSERT_TRUE(WaitUntil([&] { return desktop_->IsVisible(cover->Window()); }));

    Image24 image;
    // The window manager may still be placing the game (Weston frames it after it maps), and
    // a redirected window reaches its pixmap a little after it maps: the game's place is
    // read again with each look.
    int coveredFrom = 0;
    ASSERT_TRUE(WaitUntil([&] {
        origin = desktop_->ClientOrigin(game->Window());
        const auto coverOrigin = desktop_->ClientOrigin(cover->Window());
        if (!origin || !coverOrigin) {
            return false;
        }
        coveredFrom = coverOrigin->x - origin->x;
        return coveredFrom > 0 && coveredFrom < kWidth &&
               desktop_->CaptureWindow(game->Window(), *origin, kWidth, kHeight, image) &&
               WrongPixels(image, 3, 0, coveredFrom) == 0;
    })) << desktop_->LastError()
        << "; source " << desktop_->CaptureSource(game->Window()) << "; covered from column "
        << coveredFrom;
    EXPECT_EQ(desktop_->CaptureSource(game->Window()), Redirects() ? "pixmap" : "window");
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    if (Redirects()) {
        EXPECT_EQ(WrongPixels(image, 3, coveredFrom, kWidth), 0)
            << "the covered part is kept off screen and must be read too";
    }

    Image24 screen;
    if (GetParam() == Kind::XWayland) {
        // Rootless XWayland has no screen to read through the root window: XGetImage is
        // refused, and a shared-memory read succeeds without the game in it.
        const bool read = desktop_->Capture(*origin, kWidth, kHeight, screen);
        EXPECT_TRUE(!read || WrongPixels(screen, 3, 0, coveredFrom) != 0);
    } else {
        // The cover really is on the screen over the game.
        ASSERT_TRUE(WaitUntil([&] {
            return desktop_->Capture(*origin, kWidth, kHeight, screen) &&
                   Rgb24{screen}(coveredFrom, 20) == x11test::PatternPixel(5, 0, 30);
        })) << desktop_->LastError();
    }
}

TEST_P(WindowCaptureTest, PixelsBesideTheWindowAreBlackAndTheWindowStaysInPlace) {
    auto game = StartClient(
        {"--x", "100", "--y", "100", "--width", "64", "--height", "48", "--pattern", "1"});
    ASSERT_TRUE(game);
    std::optional<Point> origin;
    ASSERT_TRUE(WaitUntil([&] {
        origin = desktop_->ClientOrigin(game->Window());
        return origin && desktop_->IsVisible(game->Window());
    }));
    // A rectangle reaching 5 pixels past the window's right and bottom edges (frame-less
    // windows here have nothing there of their own).
    Image24 image;
    // Weston frames the window after it maps, moving it: its place is read with each look.
    ASSERT_TRUE(WaitUntil([&] {
        origin = desktop_->ClientOrigin(game->Window());
        return origin &&
               desktop_->CaptureWindow(game->Window(), {origin->x + 10, origin->y + 8}, 59, 45,
                                       image) &&
               Rgb24{image}(0, 0) == x11test::PatternPixel(1, 10, 8);
    })) << desktop_->LastError();
    const Rgb24 pixel{image};
    EXPECT_EQ(pixel(53, 39), x11test::PatternPixel(1, 63, 47));
    if (GetParam() == Kind::Bare) {
        // Without a frame, nothing of the window lies past its edges.
        EXPECT_EQ(pixel(54, 0), (x11test::Rgb{}));
        EXPECT_EQ(pixel(0, 40), (x11test::Rgb{}));
        EXPECT_EQ(pixel(58, 44), (x11test::Rgb{}));
    }
}

TEST_P(WindowCaptureTest, AWindowThatIsGoneOrHiddenGivesNoFrame) {
    struct Case {
        const char* command;
    };
    for (const Case c : {Case{"unmap"}, Case{"destroy"}}) {
        SCOPED_TRACE(c.command);
        auto game = StartClient(
            {"--x", "50", "--y", "50", "--width", "120", "--height", "90", "--pattern", "2"});
        ASSERT_TRUE(game);
        const WindowId window = game->Window();
        std::optional<Point> origin;
        ASSERT_TRUE(WaitUntil([&] {
            origin = desktop_->ClientOrigin(window);
            return origin && desktop_->IsVisible(window);
        }));
        Image24 image;
        // Weston frames the window after it maps, moving it: its place is read with each look.
        ASSERT_TRUE(WaitUntil([&] {
            origin = desktop_->ClientOrigin(window);
            return origin && desktop_->CaptureWindow(window, *origin, 120, 90, image) &&
                   WrongPixels(image, 2, 0, 120) == 0;
        })) << desktop_->LastError();
        ASSERT_TRUE(game->Command(c.command));
        ASSERT_TRUE(WaitUntil([&] { return !desktop_->IsVisible(window); }));
        // Not the last picture, not black: nothing.
        EXPECT_FALSE(desktop_->CaptureWindow(window, *origin, 120, 90, image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.bits.empty());
        EXPECT_FALSE(desktop_->LastError().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowCaptureTest,
                         ::testing::Values(Kind::Bare, Kind::WindowManager, Kind::Compositing,
                                           Kind::XWayland),
                         [](const auto& info) { return KindName(info.param); });

// A compositing manager that ends takes the window pixmaps with it: the next read fails on
// the pixmap, chooses again and reads the window itself, never an old picture.
TEST(WindowCaptureChoice, IsMadeAgainWhenTheCompositorEnds) {
    if (!HasProgram("xcompmgr")) {
        GTEST_SKIP() << "xcompmgr is not installed (scripts/install-deps)";
    }
    std::string error;
    auto server = XServer::Start({.windowManager = true, .compositor = true}, error);
    ASSERT_TRUE(server) << error;
    auto desktop = X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    auto game = TestClient::Start(
        *server, {"--x", "30", "--y", "30", "--width", "80", "--height", "60", "--pattern", "4"},
        error);
    ASSERT_TRUE(game) << error;
    std::optional<Point> origin;
    ASSERT_TRUE(WaitUntil([&] {
        origin = desktop->ClientOrigin(game->Window());
        return origin && desktop->IsVisible(game->Window());
    }));
    Image24 image;
    ASSERT_TRUE(WaitUntil([&] {
        return desktop->CaptureWindow(game->Window(), *origin, 80, 60, image) &&
               WrongPixels(image, 4, 0, 80) == 0;
    }));
    EXPECT_EQ(desktop->CaptureSource(game->Window()), "pixmap");

    server->StopCompositor();
    ASSERT_TRUE(WaitUntil([&] {
        return desktop->CaptureWindow(game->Window(), *origin, 80, 60, image) &&
               desktop->CaptureSource(game->Window()) == "window";
    })) << desktop->LastError();
    EXPECT_EQ(WrongPixels(image, 4, 0, 80), 0);
}

// Where the compositor gives XWayland a seat, XTest input reaches its X clients; where it
// gives none, XWayland ends itself on the first synthesised event, taking the browser with it.
// The port must tell the two apart and send nothing in the second case.
TEST(XWaylandInput, ReachesClientsOnlyWhereTheCompositorGivesASeat) {
    if (!HasProgram("weston") || !HasProgram("Xwayland")) {
        GTEST_SKIP() << "weston or Xwayland is not installed (scripts/install-deps)";
    }
    struct Case {
        const char* name;
        bool seat;
    };
    for (const Case c : {Case{"nested in Xvfb", true}, Case{"headless", false}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::unique_ptr<XServer> host;
        std::unique_ptr<NestedWeston> weston;
        if (c.seat) {
            host = XServer::Start({}, error);
            ASSERT_TRUE(host) << error;
            weston = NestedWeston::Start(*host, error);
        } else {
            weston = NestedWeston::StartHeadless(error);
        }
        ASSERT_TRUE(weston) << error;
        auto desktop = X11Desktop::Open(weston->DisplayName().c_str(), error);
        ASSERT_TRUE(desktop) << error;
        auto game = TestClient::Start(
            weston->DisplayName(),
            {"--x", "100", "--y", "100", "--width", "200", "--height", "150", "--pattern", "1"},
            error);
        ASSERT_TRUE(game) << error;
        std::optional<Point> origin;
        ASSERT_TRUE(WaitUntil([&] {
            origin = desktop->ClientOrigin(game->Window());
            return origin && desktop->IsVisible(game->Window());
        }));
        EXPECT_EQ(desktop->CanSendInput(), c.seat) << desktop->LastError();

        desktop->MovePointer({origin->x + 20, origin->y + 30});
        desktop->SendButton(platform::MouseButton::Left, true);
        desktop->SendButton(platform::MouseButton::Left, false);
        if (c.seat) {
            const auto press = game->NextEvent("press ");
            ASSERT_TRUE(press);
            EXPECT_EQ(*press, "press 1 20 30");
        } else {
            // Nothing was sent, so the server and its clients live on.
            Display* probe = XOpenDisplay(weston->DisplayName().c_str());
            ASSERT_NE(probe, nullptr) << "XWayland ended";
            XSync(probe, False);
            XCloseDisplay(probe);
            EXPECT_TRUE(desktop->IsWindow(game->Window()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Desktops());
    return RUN_ALL_TESTS();
}
