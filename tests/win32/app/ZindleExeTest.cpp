// zindle.exe as a user starts it: its window, the button layout it publishes, presses on its
// buttons through SendInput, one companion per session, and the report at exit. Each test
// runs its companions with private application-data folders and a ticker address that
// answers nothing, so nothing of the user's is read or written.
#include "tests/integration/ticker/WinsockLoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32Desktop.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const wchar_t* kTitle = L"Runevault Zindle 3.0 - Vexa version";
/// How long a companion may take to show its window, or to end once asked (Wine's first start
/// of a process in a fresh prefix is slow).
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr DWORD kEndLimitMs = 30000;
/// How long one press may take to show its effect.
constexpr auto kEffectLimit = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr int kSkinWidth = 227;
constexpr int kSkinHeight = 328;
constexpr int kCollapsedHeight = kSkinHeight - 232;

/// Polls `done` until it holds or `limit` passes; whether it held.
bool WaitFor(const std::function<bool()>& done, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// "name value..." lines (the layout) or "key=value" lines (the report) as a map.
std::map<std::string, std::string> ReadFields(const fs::path& file, char separator) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(ReadText(file));
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find(separator); at != std::string::npos) {
            fields[line.substr(0, at)] = line.substr(at + 1);
        }
    }
    return fields;
}

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

std::map<std::string, Place> ReadLayout(const fs::path& file) {
    std::map<std::string, Place> places;
    for (const auto& [name, values] : ReadFields(file, ' ')) {
        Place place;
        std::istringstream numbers(values);
        if (numbers >> place.left >> place.top >> place.width >> place.height) {
            places[name] = place;
        }
    }
    return places;
}

/// One zindle.exe, ended at the end of the test if it is still running.
class Companion {
public:
    explicit Companion(const std::wstring& arguments) {
        std::wstring command = L"\"" + fs::path(ZINDLE_EXE).wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process_)) {
            ADD_FAILURE() << "cannot start " << ZINDLE_EXE << ": error " << ::GetLastError();
        }
    }
    ~Companion() {
        if (process_.hProcess != nullptr) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(process_.hProcess, 9);
                ::WaitForSingleObject(process_.hProcess, kEndLimitMs);
            }
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    /// The main window of this process, once it is shown; nullptr when none came in time.
    HWND WaitForWindow() const {
        HWND found = nullptr;
        WaitFor(
            [&] {
                found = nullptr;
                HWND candidate = nullptr;
                while ((candidate = ::FindWindowExW(nullptr, candidate, nullptr, kTitle)) !=
                       nullptr) {
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(candidate, &owner);
                    if (owner == process_.dwProcessId && ::IsWindowVisible(candidate)) {
                        found = candidate;
                        return true;
                    }
                }
                return false;
            },
            kStartLimit);
        return found;
    }

    /// The exit status once the process ended within the limit; -1 when it did not.
    long WaitForExit(DWORD limitMs = kEndLimitMs) const {
        if (process_.hProcess == nullptr ||
            ::WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD status = 0;
        ::GetExitCodeProcess(process_.hProcess, &status);
        return static_cast<long>(status);
    }

private:
    PROCESS_INFORMATION process_{};
};

class ZindleExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto stamp = Clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path() / ("zindle-exe-test-" + std::to_string(stamp));
        fs::create_directories(folder_ / "appdata");
        fs::create_directories(folder_ / "localappdata");
        // The companions started here inherit these: their settings, lock and history are
        // this test's own.
        ::SetEnvironmentVariableW(L"APPDATA", (folder_ / "appdata").wstring().c_str());
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", (folder_ / "localappdata").wstring().c_str());
        report_ = folder_ / "report.txt";
        layout_ = folder_ / "layout.txt";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    /// The report, the layout and a ticker address (by default one that answers nothing).
    std::wstring Arguments(const std::string& tickerUrl = "http://127.0.0.1:9/") const {
        return L"--report \"" + report_.wstring() + L"\" --layout \"" + layout_.wstring() +
               L"\" --ticker-url " + fs::path(tickerUrl).wstring();
    }

    static SIZE ClientSize(HWND window) {
        RECT client{};
        ::GetClientRect(window, &client);
        return {client.right, client.bottom};
    }

    /// The layout file once it names all four buttons and the three menu titles.
    std::map<std::string, Place> WaitForLayout() const {
        std::map<std::string, Place> layout;
        WaitFor(
            [&] {
                layout = ReadLayout(layout_);
                for (const char* name : {"window", "show_hint", "play_hint", "autoplay",
                                         "collapse", "menu_options", "menu_rooms", "menu_help"}) {
                    if (layout.count(name) == 0 && std::string(name) != "window") {
                        return false;
                    }
                }
                return true;
            },
            kStartLimit);
        return layout;
    }

    /// The screen point in the middle of a place of the layout. Its origin is the top-left
    /// of the menu bar, just above the client: the file's "window WIDTH HEIGHT" line counts
    /// the menu bar's height into the client's.
    POINT ScreenPoint(HWND window, const Place& place) const {
        POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        int width = 0;
        int height = 0;
        std::istringstream(ReadFields(layout_, ' ')["window"]) >> width >> height;
        origin.y -= height - ClientSize(window).cy;
        return {origin.x + place.left + place.width / 2, origin.y + place.top + place.height / 2};
    }

    /// A left click at a screen point through SendInput, as the user's mouse would.
    static void Click(POINT at) {
        platform::win32::Win32Desktop desktop;
        desktop.MovePointer({at.x, at.y});
        desktop.SendButton(platform::MouseButton::Left, true);
        desktop.SendButton(platform::MouseButton::Left, false);
    }

    fs::path folder_;
    fs::path report_;
    fs::path layout_;
};

TEST_F(ZindleExeTest, WindowKeepsTheSkinsClientAndPublishesWhereItsButtonsAre) {
    Companion companion(Arguments());
    const HWND window = companion.WaitForWindow();
    ASSERT_NE(window, nullptr) << "no window titled Runevault Zindle 3.0 - Vexa version";
    const SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, kSkinWidth);
    EXPECT_EQ(client.cy, kSkinHeight);

    const auto layout = WaitForLayout();
    // Each button's place in the file is where its own window is: the control under the
    // middle of the place has the button's control id.
    const std::pair<const char*, int> buttons[] = {
        {"show_hint", 1004}, {"play_hint", 1005}, {"autoplay", 1003}, {"collapse", 1006}};
    for (const auto& [name, controlId] : buttons) {
        ASSERT_EQ(layout.count(name), 1u) << name;
        const Place& place = layout.at(name);
        EXPECT_EQ(place.width, 96) << name;
        EXPECT_EQ(place.height, 31) << name;
        POINT at = ScreenPoint(window, place);
        ::ScreenToClient(window, &at);
        const HWND control = ::ChildWindowFromPoint(window, at);
        EXPECT_EQ(control != nullptr ? ::GetDlgCtrlID(control) : 0, controlId) << name;
    }
    // The menu titles sit on the menu bar, left to right, above the client.
    ASSERT_EQ(layout.count("menu_options") + layout.count("menu_rooms") + layout.count("menu_help"),
              3u);
    EXPECT_LT(layout.at("menu_options").left, layout.at("menu_rooms").left);
    EXPECT_LT(layout.at("menu_rooms").left, layout.at("menu_help").left);
    EXPECT_LE(layout.at("menu_help").top + layout.at("menu_help").height,
              layout.at("show_hint").top - 238);
}

TEST_F(ZindleExeTest, PressesOnItsButtonsReachTheCompanion) {
    Companion companion(Arguments());
    const HWND window = companion.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const auto layout = WaitForLayout();
    ASSERT_EQ(layout.count("collapse"), 1u);

    // Without a game, Show Hint and AutoPlay change nothing: the status stays the reader's.
    ASSERT_TRUE(WaitFor([&] { return ReadFields(report_, '=')["status"] == "Game Not Found"; },
                        kStartLimit))
        << ReadText(report_);
    Click(ScreenPoint(window, layout.at("show_hint")));
    Click(ScreenPoint(window, layout.at("autoplay")));

    // Collapse hides the display: the client shrinks by the display's height and the file
    // follows the buttons up; Expand undoes both.
    Click(ScreenPoint(window, layout.at("collapse")));
    EXPECT_TRUE(WaitFor([&] { return ClientSize(window).cy == kCollapsedHeight; }, kEffectLimit))
        << "client height " << ClientSize(window).cy;
    EXPECT_TRUE(WaitFor([&] { return ReadLayout(layout_)["collapse"].top ==
                                     layout.at("collapse").top - 232; },
                        kEffectLimit))
        << ReadText(layout_);
    Click(ScreenPoint(window, ReadLayout(layout_)["collapse"]));
    EXPECT_TRUE(WaitFor([&] { return ClientSize(window).cy == kSkinHeight; }, kEffectLimit));

    const auto report = ReadFields(report_, '=');
    EXPECT_EQ(report.at("status"), "Game Not Found");
    EXPECT_EQ(report.at("autoplay"), "0");
    EXPECT_EQ(report.at("games"), "0");
}

TEST_F(ZindleExeTest, NewsTickerScrollsOverItsAnchorAtTheBottomRight) {
    tickertest::LoopbackServer server(
        {200, "1/5/2020 9:07 AM\r\n12/31/2099 11:59 PM\r\n10\r\nVEXA\r\nNews from the "
              "loopback, long enough to scroll across the strip\r\n"});
    Companion companion(Arguments(server.Url()));
    const HWND window = companion.WaitForWindow();
    ASSERT_NE(window, nullptr);
    HWND strip = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            strip = ::FindWindowExW(window, nullptr, L"MyStatusBarClass", nullptr);
            return strip != nullptr && ::IsWindowVisible(strip);
        },
        kStartLimit))
        << "no ticker strip; requests served: " << server.Requests();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(strip), 1010);
    // The anchor's place: 75 from the client's right, 17 from its bottom, 71 x 14.
    RECT place{};
    ::GetWindowRect(strip, &place);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, kSkinWidth - 75);
    EXPECT_EQ(place.top, kSkinHeight - 17);
    EXPECT_EQ(place.right - place.left, 71);
    EXPECT_EQ(place.bottom - place.top, 14);
}

TEST_F(ZindleExeTest, SecondStartRestoresTheFirstAndLeaves) {
    Companion first(Arguments());
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return ::IsIconic(window) != FALSE; }, kEffectLimit));

    Companion second(L"--ticker-url http://127.0.0.1:9/");
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(WaitFor([&] { return ::IsIconic(window) == FALSE && ::IsWindowVisible(window); },
                        kEffectLimit))
        << "the first companion's window stayed minimised";
    EXPECT_TRUE(::IsWindow(window));
    // Only one main window in the session.
    int windows = 0;
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, nullptr, kTitle)) != nullptr;) {
        ++windows;
    }
    EXPECT_EQ(windows, 1);
}

TEST_F(ZindleExeTest, EscapeEndsTheRunAndTheReportIsWritten) {
    Companion companion(Arguments());
    const HWND window = companion.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(report_); }, kStartLimit));
    fs::remove(report_);
    // Posted, the key goes through the message loop's accelerators as a typed one does.
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_EQ(companion.WaitForExit(), 0);
    const auto report = ReadFields(report_, '=');
    EXPECT_EQ(report.count("games"), 1u) << ReadText(report_);
    EXPECT_EQ(report.count("refused_clicks"), 1u);
    EXPECT_EQ(report.count("status"), 1u);
}

TEST_F(ZindleExeTest, ClosingTheWindowEndsTheRun) {
    Companion companion(Arguments());
    const HWND window = companion.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(companion.WaitForExit(), 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(fs::exists(report_));
}

}  // namespace
