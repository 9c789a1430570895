// The Windows port against real windows of another process: a stand-in for the browser
// (win32-test-window) that paints a known pattern and logs every press it receives.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPattern.h"
#include "WaitUntil.h"
#include "input/ClickGate.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32TimerHost.h"

namespace {

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;
using platform::WindowId;
using platform::win32::Win32Desktop;
using Clock = std::chrono::steady_clock;

// Bounds of the waits: a window shows within the start limit even on a busy machine; a press
// reaches the other process's queue within the event limit.
constexpr auto kStartLimit = 20s;
constexpr auto kEventLimit = 5s;
using win32test::WaitUntil;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TempPath(const std::string& name) {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetTempPathW(MAX_PATH, folder);
    return platform::win32::ToUtf8(folder, length) + "zindle-win32-" +
           std::to_string(::GetCurrentProcessId()) + "-" + name + ".txt";
}

/// One test window in a process of its own, closed and reaped at the end of the test.
class TestWindow {
public:
    struct Placement {
        std::string className = "Chrome_WidgetWin_1";
        std::string title = "Runevault - Vexa";
        Rect outer{40, 30, 40 + 400, 30 + 300};
        std::string kind;  ///< "", "popup" or "tool"
    };

    static std::unique_ptr<TestWindow> Start(const std::string& name, const Placement& placement) {
        auto window = std::unique_ptr<TestWindow>(new TestWindow(TempPath(name)));
        std::remove(window->log_.c_str());
        std::string command = std::string("\"") + ZINDLE_TEST_WINDOW + "\" \"" + window->log_ +
                              "\" \"" + placement.className + "\" \"" + placement.title + "\" " +
                              std::to_string(placement.outer.left) + " " +
                              std::to_string(placement.outer.top) + " " +
                              std::to_string(placement.outer.Width()) + " " +
                              std::to_string(placement.outer.Height()) + " " + placement.kind;
        std::wstring wide(command.begin(), command.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &window->process_)) {
            ADD_FAILURE() << "cannot start " << ZINDLE_TEST_WINDOW << ": error "
                          << ::GetLastError();
            return nullptr;
        }
        std::istringstream ready;
        if (!WaitUntil([&] { return ReadFile(window->log_).rfind("ready ", 0) == 0; },
                       kStartLimit)) {
            ADD_FAILURE() << "the test window never said it was ready";
            return nullptr;
        }
        std::istringstream line(ReadFile(window->log_).substr(6));
        std::uintptr_t handle = 0;
        line >> handle >> window->clientOrigin_.x >> window->clientOrigin_.y >>
            window->clientSize_.width >> window->clientSize_.height;
        window->id_ = static_cast<WindowId>(handle);
        return window;
    }

    ~TestWindow() {
        Close();
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
        std::remove(log_.c_str());
    }

    /// Asks the window to close and waits for its process to end.
    void Close() {
        if (id_ != platform::kNoWindow) {
            ::PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id_)), WM_CLOSE, 0,
                           0);
        }
        if (::WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process_.hProcess, 1);
            ::WaitForSingleObject(process_.hProcess, 10000);
        }
    }

    WindowId Id() const { return id_; }
    long ProcessId() const { return static_cast<long>(process_.dwProcessId); }
    Point ClientOrigin() const { return clientOrigin_; }
    platform::Size ClientSize() const { return clientSize_; }

    /// The presses the window has logged, as "left 12 34".
    std::vector<std::string> Presses() const {
        std::vector<std::string> presses;
        std::istringstream lines(ReadFile(log_));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("press ", 0) == 0) {
                presses.push_back(line.substr(6));
            }
        }
        return presses;
    }

private:
    explicit TestWindow(std::string log) : log_(std::move(log)) {}

    std::string log_;
    PROCESS_INFORMATION process_{};
    WindowId id_ = platform::kNoWindow;
    Point clientOrigin_;
    platform::Size clientSize_;
};

void Click(Win32Desktop& desktop, Point screen, platform::MouseButton button) {
    desktop.MovePointer(screen);
    desktop.SendButton(button, true);
    desktop.SendButton(button, false);
}

// --- the coordinate that lands on a pixel ---------------------------------------------------

// The system maps an absolute coordinate n onto pixel n * extent / 65536; the coordinate
// chosen for each pixel of the usual screen widths must map back onto that very pixel.
TEST(NormalisedCoordinate, MapsBackOntoEveryPixel) {
    for (const int extent : {1, 2, 3, 640, 1023, 1024, 1366, 1920, 2560, 3840, 5120, 7680}) {
        for (int offset = 0; offset < extent; ++offset) {
            const int n = platform::win32::NormalisedCoordinate(offset, extent);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, 65535);
            ASSERT_EQ(static_cast<long long>(n) * extent / 65536, offset)
                << "pixel " << offset << " of " << extent;
        }
    }
    // Points off the span are pulled onto its edges.
    EXPECT_EQ(platform::win32::NormalisedCoordinate(-5, 1024), 0);
    EXPECT_EQ(platform::win32::NormalisedCoordinate(5000, 1024),
              platform::win32::NormalisedCoordinate(1023, 1024));
}

// --- windows of another process ------------------------------------------------------------

TEST(Win32Desktop, FindsABrowserWindowByClassAndTitle) {
    Win32Desktop desktop;
    const auto window = TestWindow::Start("discovery", {});
    ASSERT_TRUE(window);
    const std::vector<WindowId> windows = desktop.TopLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window->Id()), windows.end());
    EXPECT_EQ(desktop.ClassName(window->Id()), "Chrome_WidgetWin_1");
    EXPECT_EQ(desktop.Title(window->Id()), "Runevault - Vexa");
    EXPECT_TRUE(desktop.IsWindow(window->Id()));
    EXPECT_TRUE(desktop.IsVisible(window->Id()));
    EXPECT_FALSE(desktop.IsMinimised(window->Id()));
    EXPECT_EQ(desktop.Kind(window->Id()), platform::WindowKind::Normal);
    EXPECT_EQ(desktop.Parent(window->Id()), desktop.DesktopWindow());
    EXPECT_EQ(desktop.ProcessOf(window->Id()), window->ProcessId());
    EXPECT_FALSE(desktop.IsOwnWindow(window->Id()));
}

TEST(Win32Desktop, TellsTheKindOfAWindow) {
    Win32Desktop desktop;
    struct Case {
        const char* kind;
        platform::WindowKind expected;
    };
    for (const Case& c : {Case{"", platform::WindowKind::Normal},
                          Case{"tool", platform::WindowKind::Other}}) {
        TestWindow::Placement placement;
        placement.className = "ZindleKindProbe";
        placement.kind = c.kind;
        const auto window = TestWindow::Start(std::string("kind-") + c.kind, placement);
        ASSERT_TRUE(window);
        EXPECT_EQ(desktop.Kind(window->Id()), c.expected) << "kind '" << c.kind << "'";
    }
}

TEST(Win32Desktop, GivesTheRectanglesTheWindowHas) {
    Win32Desktop desktop;
    TestWindow::Placement placement;
    placement.outer = {120, 80, 120 + 517, 80 + 389};
    const auto window = TestWindow::Start("rectangles", placement);
    ASSERT_TRUE(window);
    // Under a system without frame bounds the outer rectangle is the window rectangle: the
    // placement asked for.
    const std::optional<Rect> outer = desktop.OuterRect(window->Id());
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(*outer, placement.outer);
    EXPECT_EQ(desktop.ClientOrigin(window->Id()), window->ClientOrigin());

    // Moved and resized through the port, the window reports the new rectangle.
    const Rect moved{200, 150, 200 + 450, 150 + 330};
    ASSERT_TRUE(desktop.MoveWindow(window->Id(), moved));
    EXPECT_TRUE(WaitUntil([&] { return desktop.OuterRect(window->Id()) == moved; }, kEventLimit))
        << "outer rectangle " << desktop.OuterRect(window->Id())->left;
}

TEST(Win32Desktop, CapturesTheClientAreaPixelForPixel) {
    Win32Desktop desktop;
    const auto window = TestWindow::Start("capture", {});
    ASSERT_TRUE(window);
    const Point origin = window->ClientOrigin();
    const platform::Size size = window->ClientSize();
    ASSERT_GT(size.width, 100);
    ASSERT_GT(size.height, 100);
    platform::Image24 image;
    int wrong = 0;
    std::string first;
    // The window paints once it is shown; the first capture may come before.
    const bool same = WaitUntil(
        [&] {
            if (!desktop.Capture(origin, size.width, size.height, image)) {
                return false;
            }
            wrong = 0;
            first.clear();
            for (int y = 0; y < size.height; ++y) {
                // Rows are stored bottom-up.
                const std::uint8_t* row = &image.bits[static_cast<std::size_t>(image.stride) *
                                                      (size.height - 1 - y)];
                for (int x = 0; x < size.width; ++x) {
                    const win32test::Rgb want = win32test::PatternColour(x, y);
                    if (row[3 * x] != want.blue || row[3 * x + 1] != want.green ||
                        row[3 * x + 2] != want.red) {
                        if (wrong++ == 0) {
                            first = std::to_string(x) + "," + std::to_string(y);
                        }
                    }
                }
            }
            return wrong == 0;
        },
        kStartLimit);
    EXPECT_TRUE(same) << wrong << " pixels differ, the first at " << first;
    EXPECT_EQ(image.width, size.width);
    EXPECT_EQ(image.height, size.height);
    EXPECT_EQ(image.stride % 4, 0);
}

TEST(Win32Desktop, CaptureOffTheScreenIsBlack) {
    Win32Desktop desktop;
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    platform::Image24 image;
    // Half of it above and left of the virtual screen.
    ASSERT_TRUE(desktop.Capture({left - 8, top - 6}, 16, 12, image));
    for (int y = 0; y < 6; ++y) {  // the top rows, stored last
        const std::uint8_t* row = &image.bits[static_cast<std::size_t>(image.stride) * (11 - y)];
        for (int x = 0; x < 16 * 3; ++x) {
            ASSERT_EQ(row[x], 0) << "byte " << x << " of row " << y;
        }
    }
    EXPECT_FALSE(desktop.Capture({0, 0}, 0, 10, image));
    EXPECT_TRUE(image.bits.empty());
}

TEST(Win32Desktop, ClicksLandOnTheExactClientPixel) {
    Win32Desktop desktop;
    const auto window = TestWindow::Start("clicks", {});
    ASSERT_TRUE(window);
    const Point origin = window->ClientOrigin();
    const platform::Size size = window->ClientSize();
    const Point targets[] = {{0, 0}, {1, 0}, {37, 91}, {size.width - 1, size.height - 1},
                             {size.width / 2, size.height / 2 + 1}};
    std::vector<std::string> expected;
    for (const Point target : targets) {
        desktop.BringToFront(window->Id());
        const Point screen{origin.x + target.x, origin.y + target.y};
        Click(desktop, screen, platform::MouseButton::Left);
        // The pointer's place is told back after the input is taken: under Wine it may still
        // read the last place for a moment after SendInput returns.
        EXPECT_TRUE(WaitUntil([&] { return desktop.CursorPos() == screen; }, kEventLimit))
            << "the pointer at " << desktop.CursorPos().x << "," << desktop.CursorPos().y
            << ", not at " << screen.x << "," << screen.y;
        expected.push_back("left " + std::to_string(target.x) + " " + std::to_string(target.y));
        EXPECT_TRUE(WaitUntil([&] { return window->Presses().size() == expected.size(); },
                              kEventLimit))
            << "no press at " << target.x << "," << target.y;
    }
    EXPECT_EQ(window->Presses(), expected);
    // The other buttons are other buttons.
    Click(desktop, {origin.x + 10, origin.y + 20}, platform::MouseButton::Right);
    ASSERT_TRUE(WaitUntil([&] { return window->Presses().size() == expected.size() + 1; },
                          kEventLimit));
    EXPECT_EQ(window->Presses().back(), "right 10 20");
    EXPECT_FALSE(desktop.IsButtonDown(platform::MouseButton::Left));
}

TEST(Win32Desktop, WindowAtAPointSeesWhatCoversTheGame) {
    Win32Desktop desktop;
    const auto game = TestWindow::Start("covered-game", {});
    ASSERT_TRUE(game);
    TestWindow::Placement cover;
    cover.className = "ZindleCover";
    cover.title = "Another program";
    cover.outer = {300, 200, 300 + 200, 200 + 150};
    const auto other = TestWindow::Start("cover", cover);
    ASSERT_TRUE(other);
    TestWindow::Placement popup;
    popup.className = "ZindlePopup";
    popup.kind = "popup";
    popup.outer = {60, 250, 60 + 120, 250 + 60};
    const auto menu = TestWindow::Start("popup", popup);
    ASSERT_TRUE(menu);

    const auto top = [&](Point p) {
        WindowId window = desktop.WindowAt(p);
        while (window != platform::kNoWindow && desktop.Parent(window) != desktop.DesktopWindow()) {
            window = desktop.Parent(window);
        }
        return window;
    };
    const Point origin = game->ClientOrigin();
    EXPECT_TRUE(WaitUntil([&] { return top({origin.x + 20, origin.y + 20}) == game->Id(); },
                          kEventLimit));
    EXPECT_EQ(top({350, 250}), other->Id());
    EXPECT_EQ(top({100, 270}), menu->Id());

    // Through the click gate: a covered point is refused and nothing is pressed; an
    // uncovered one is pressed.
    input::ClickGate gate(desktop);
    input::ClickBasis basis;
    basis.window = game->Id();
    basis.outerRect = *desktop.OuterRect(game->Id());
    Point screen;
    const Point coveredWindowPoint{350 - basis.outerRect.left, 250 - basis.outerRect.top};
    EXPECT_EQ(gate.Check(basis, coveredWindowPoint, screen), input::ClickRefusal::Covered);
    const Point popupWindowPoint{100 - basis.outerRect.left, 270 - basis.outerRect.top};
    EXPECT_EQ(gate.Check(basis, popupWindowPoint, screen), input::ClickRefusal::Covered);
    const Point freeWindowPoint{origin.x + 20 - basis.outerRect.left,
                                origin.y + 20 - basis.outerRect.top};
    ASSERT_EQ(gate.Check(basis, freeWindowPoint, screen), input::ClickRefusal::Passed);
    EXPECT_EQ(screen, (Point{origin.x + 20, origin.y + 20}));
    Click(desktop, screen, platform::MouseButton::Left);
    EXPECT_TRUE(WaitUntil([&] { return game->Presses().size() == 1; }, kEventLimit));
    EXPECT_EQ(game->Presses(), std::vector<std::string>{"left 20 20"});
    EXPECT_TRUE(other->Presses().empty());
    EXPECT_TRUE(menu->Presses().empty());
}

TEST(Win32Desktop, AMinimisedAndAClosedWindowAnswerAsSuch) {
    Win32Desktop desktop;
    auto window = TestWindow::Start("minimised", {});
    ASSERT_TRUE(window);
    const HWND handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window->Id()));
    ::ShowWindowAsync(handle, SW_MINIMIZE);
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsMinimised(window->Id()); }, kEventLimit));
    ASSERT_TRUE(desktop.BringToFront(window->Id()));
    EXPECT_TRUE(WaitUntil([&] { return !desktop.IsMinimised(window->Id()); }, kEventLimit));

    const WindowId gone = window->Id();
    window->Close();
    EXPECT_FALSE(desktop.IsWindow(gone));
    EXPECT_FALSE(desktop.IsVisible(gone));
    EXPECT_EQ(desktop.ClassName(gone), "");
    EXPECT_EQ(desktop.Title(gone), "");
    EXPECT_EQ(desktop.OuterRect(gone), std::nullopt);
    EXPECT_EQ(desktop.ClientOrigin(gone), std::nullopt);
    EXPECT_EQ(desktop.Parent(gone), platform::kNoWindow);
    EXPECT_EQ(desktop.ProcessOf(gone), std::nullopt);
    EXPECT_TRUE(desktop.Descendants(gone).empty());
    EXPECT_FALSE(desktop.BringToFront(gone));
    EXPECT_FALSE(desktop.MoveWindow(gone, {0, 0, 10, 10}));
    const std::vector<WindowId> windows = desktop.TopLevelWindows();
    EXPECT_EQ(std::find(windows.begin(), windows.end(), gone), windows.end());
}

// --- timers and the clock ------------------------------------------------------------------

/// Dispatches this thread's messages until `done` or the limit.
template <typename Predicate>
bool PumpUntil(Predicate done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

TEST(Win32TimerHost, DeliversEachTimerByIdUntilKilled) {
    platform::win32::Win32TimerHost timers;
    ASSERT_TRUE(timers.IsReady());
    std::vector<unsigned> ticks;
    timers.SetHandler([&](unsigned id) { ticks.push_back(id); });
    timers.Arm(7, 20);
    timers.Arm(9, 20);
    EXPECT_TRUE(timers.IsArmed(7));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::count(ticks.begin(), ticks.end(), 7u) >= 2 &&
                   std::count(ticks.begin(), ticks.end(), 9u) >= 2;
        },
        kEventLimit));
    timers.Kill(7);
    EXPECT_FALSE(timers.IsArmed(7));
    const auto sevens = std::count(ticks.begin(), ticks.end(), 7u);
    // Timer 9 keeps ticking while 7 stays silent, the ticks already queued included.
    const std::size_t before = ticks.size();
    ASSERT_TRUE(PumpUntil(
        [&] { return std::count(ticks.begin() + before, ticks.end(), 9u) >= 3; }, kEventLimit));
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 7u), sevens);
    timers.Kill(9);
    timers.Kill(9);  // killing a stopped timer does nothing
    EXPECT_FALSE(timers.IsArmed(9));
}

TEST(Win32Clock, TicksAndTellsTheLocalTime) {
    platform::win32::Win32Clock clock;
    const std::uint32_t start = clock.TickCountMs();
    clock.SleepMs(30);
    // The tick count moves in steps of 10 to 16 ms; a sleep of two steps moves it at least
    // once, and never backwards (the difference is taken modulo 2^32).
    const std::uint32_t elapsed = clock.TickCountMs() - start;
    EXPECT_GT(elapsed, 0u);
    EXPECT_LT(elapsed, 0x80000000u);
    const platform::LocalDateTime now = clock.LocalNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
