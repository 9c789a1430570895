// `zindle` as a user starts it, on a private Xvfb with no browser: one skinned window of the
// right client size, "Game Not Found" on its status line within a second, and Escape or the
// close button ending it with exit code 0 and nothing left running.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/X11Desktop.h"
#include "image/CxImage.h"
#include "tests/x11/XServer.h"

// Xlib last: its macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Runevault Zindle 3.0 - Vexa version";
constexpr auto kStartLimit = 10s;
constexpr auto kExitLimit = 5s;
constexpr auto kPollStep = 20ms;

/// `zindle` started by the test: its own working folder, output in a file, killed by the
/// destructor if it is still running.
class Zindle {
public:
    Zindle(const std::optional<std::string>& display, const std::filesystem::path& folder,
           const char* program = ZINDLE_PROGRAM,
           const std::vector<std::pair<std::string, std::string>>& environment = {})
        : logPath_(folder / "zindle.log") {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(folder.c_str()) != 0) {
                _exit(126);
            }
            const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
                close(log);
            }
            if (display) {
                setenv("DISPLAY", display->c_str(), 1);
            } else {
                unsetenv("DISPLAY");
            }
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            for (const auto& [name, value] : environment) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Zindle() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Zindle(const Zindle&) = delete;
    Zindle& operator=(const Zindle&) = delete;

    pid_t Pid() const { return pid_; }

    /// The exit code once it has ended within `limit`; nullopt if it is still running or was
    /// ended by a signal.
    std::optional<int> WaitExit(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                if (WIFEXITED(status)) {
                    return WEXITSTATUS(status);
                }
                return std::nullopt;
            }
            std::this_thread::sleep_for(kPollStep);
        }
        return std::nullopt;
    }

    std::string Log() const {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path logPath_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

std::filesystem::path MakeFolder(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zindle-window-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

struct FoundWindow {
    platform::WindowId top = platform::kNoWindow;
    platform::Rect client;  ///< screen rectangle of the skinned client area
};

/// Waits for the main window and its client area of `clientSize` to be shown.
std::optional<FoundWindow> WaitForWindow(platform::x11::X11Desktop& desktop,
                                         platform::Size clientSize) {
    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        for (platform::WindowId window : desktop.TopLevelWindows()) {
            if (desktop.Title(window) != kTitle || !desktop.IsVisible(window)) {
                continue;
            }
            for (platform::WindowId child : desktop.Descendants(window)) {
                const std::optional<platform::Rect> rect = desktop.OuterRect(child);
                if (rect && desktop.IsVisible(child) && rect->Width() == clientSize.width &&
                    rect->Height() == clientSize.height) {
                    return FoundWindow{window, *rect};
                }
            }
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return std::nullopt;
}

/// Pixels of a screen rectangle that are nearly white (the status line's text colour).
int CountWhitePixels(platform::x11::X11Desktop& desktop, const platform::Rect& rect) {
    platform::Image24 image;
    if (!desktop.Capture({rect.left, rect.top}, rect.Width(), rect.Height(), image)) {
        return -1;
    }
    screen::CxImage picture;
    if (!picture.CreateFromBitmap(std::move(image))) {
        return -1;
    }
    int white = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const screen::RgbQuad colour = picture.PixelColor(x, y);
            if (colour.red > 200 && colour.green > 200 && colour.blue > 200) {
                ++white;
            }
        }
    }
    return white;
}

/// Waits, up to the start-up limit, until the status line shows its text (20 white pixels or
/// more); returns the last count. A window that has mapped has not necessarily painted yet,
/// least of all under a sanitizer on a busy machine.
int WaitForStatusText(platform::x11::X11Desktop& desktop, const platform::Rect& statusLine) {
    const auto deadline = Clock::now() + kStartLimit;
    int white = CountWhitePixels(desktop, statusLine);
    while (white < 20 && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
        white = CountWhitePixels(desktop, statusLine);
    }
    return white;
}

void SaveScreenshot(platform::x11::X11Desktop& desktop, platform::WindowId window,
                    const std::string& name) {
    const std::optional<platform::Rect> rect = desktop.OuterRect(window);
    ASSERT_TRUE(rect.has_value());
    platform::Image24 image;
    ASSERT_TRUE(desktop.Capture({rect->left, rect->top}, rect->Width(), rect->Height(), image));
    screen::CxImage picture;
    ASSERT_TRUE(picture.CreateFromBitmap(std::move(image)));
    const std::string path = std::string(ZINDLE_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(picture.Save(path, screen::kCxImageTypeBmp)) << path;
}

/// A private Xlib connection for what the desktop interface does not offer: keys other than
/// Control and 0, and the window manager's close request.
class XInput {
public:
    explicit XInput(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~XInput() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool IsOpen() const { return display_ != nullptr; }

    void PressEscape(platform::WindowId window) {
        XSetInputFocus(display_, static_cast<Window>(window), RevertToParent, CurrentTime);
        XSync(display_, False);
        const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
        XTestFakeKeyEvent(display_, escape, True, CurrentTime);
        XTestFakeKeyEvent(display_, escape, False, CurrentTime);
        XSync(display_, False);
    }

    /// What a window manager sends when the user clicks the close button.
    void RequestClose(platform::WindowId window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(window);
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, static_cast<Window>(window), False, NoEventMask, &event);
        XSync(display_, False);
    }

private:
    Display* display_;
};

enum class Ending { Escape, CloseButton };

struct StartCase {
    const char* name;
    int dpi;
    platform::Size client;
    Ending ending;
    /// A desktop's scale factor for Qt programs, if any ("QT_SCALE_FACTOR=2").
    const char* scaleVariable = nullptr;
};

class ZindleStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ZindleStartTest, ShowsTheSkinnedWindowReadsGameNotFoundAndEndsCleanly) {
    const StartCase& param = GetParam();
    std::string error;
    x11test::XServer::Config config;
    config.dpi = param.dpi;
    std::unique_ptr<x11test::XServer> server = x11test::XServer::Start(config, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<platform::x11::X11Desktop> desktop =
        platform::x11::X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;

    const std::filesystem::path folder = MakeFolder(param.name);
    std::vector<std::pair<std::string, std::string>> environment;
    if (param.scaleVariable != nullptr) {
        const std::string variable = param.scaleVariable;
        const std::size_t equals = variable.find('=');
        environment.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
    }
    Zindle zindle(server->DisplayName(), folder, ZINDLE_PROGRAM, environment);
    ASSERT_GT(zindle.Pid(), 0);

    const std::optional<FoundWindow> found = WaitForWindow(*desktop, param.client);
    ASSERT_TRUE(found.has_value()) << "no window with a " << param.client.width << " x "
                                   << param.client.height << " client; log:\n"
                                   << zindle.Log();
    const std::optional<platform::Rect> outer = desktop->OuterRect(found->top);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->Width(), param.client.width);
    EXPECT_EQ(outer->left, 0) << "the window starts at the screen's top-left corner";
    EXPECT_EQ(outer->top, 0);

    // The first monitor tick, 500 ms after start-up, finds no browser.
    const platform::Rect& client = found->client;
    const platform::Rect statusLine{client.left + 9, client.bottom - 19, client.right - 75,
                                    client.bottom - 2};
    EXPECT_GE(WaitForStatusText(*desktop, statusLine), 20) << "the status line stayed empty";
    SaveScreenshot(*desktop, found->top, std::string("zindle-window-") + param.name + ".bmp");

    XInput input(server->DisplayName());
    ASSERT_TRUE(input.IsOpen());
    if (param.ending == Ending::Escape) {
        input.PressEscape(found->top);
    } else {
        input.RequestClose(found->top);
    }
    const std::optional<int> code = zindle.WaitExit(kExitLimit);
    ASSERT_TRUE(code.has_value()) << "zindle did not end; log:\n" << zindle.Log();
    EXPECT_EQ(*code, 0) << zindle.Log();
    // Reaped, and no process of that id is left.
    EXPECT_EQ(kill(zindle.Pid(), 0), -1);
    EXPECT_FALSE(desktop->IsWindow(found->top));
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ZindleStartTest,
    ::testing::Values(
        StartCase{"96dpi-escape", 96, {227, 328}, Ending::Escape},
        StartCase{"96dpi-close", 96, {227, 328}, Ending::CloseButton},
        StartCase{"144dpi-close", 144, {227, 328}, Ending::CloseButton},
        StartCase{"120dpi-escape", 120, {227, 328}, Ending::Escape},
        // The companion sizes itself for the screen; a scale factor the desktop
        // sets for Qt programs would scale it a second time.
        StartCase{"scale2-close", 96, {227, 328}, Ending::CloseButton, "QT_SCALE_FACTOR=2"},
        StartCase{
            "screenscale2-escape", 96, {227, 328}, Ending::Escape, "QT_SCREEN_SCALE_FACTORS=2"}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == '-') {
                c = '_';
            }
        }
        return name;
    });

/// What a window shows at one density: its client pixels, and the heights of the whole window
/// and of the part above the client (the menu bar).
struct DenseShot {
    int dpi = 0;
    screen::CxImage client;
    int windowWidth = 0;
    int windowHeight = 0;
    int menuHeight = 0;
};

/// Starts `zindle` on a private X server of `dpi` pixels per inch, published as the desktop's
/// font setting too, waits for its first status line and captures the window.
void ShootAtDpi(int dpi, DenseShot& shot) {
    std::string error;
    x11test::XServer::Config config;
    config.dpi = dpi;
    config.fontDpi = true;
    std::unique_ptr<x11test::XServer> server = x11test::XServer::Start(config, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<platform::x11::X11Desktop> desktop =
        platform::x11::X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    const std::filesystem::path folder = MakeFolder("dpi" + std::to_string(dpi));
    Zindle zindle(server->DisplayName(), folder);
    const std::optional<FoundWindow> found = WaitForWindow(*desktop, {227, 328});
    ASSERT_TRUE(found.has_value())
        << "no window with the skin's 227 x 328 client at " << dpi << " DPI; log:\n"
        << zindle.Log();
    const platform::Rect& client = found->client;
    const platform::Rect statusLine{client.left + 9, client.bottom - 19, client.right - 75,
                                    client.bottom - 2};
    ASSERT_GE(WaitForStatusText(*desktop, statusLine), 20) << "no status line at " << dpi;
    const std::optional<platform::Rect> outer = desktop->OuterRect(found->top);
    ASSERT_TRUE(outer.has_value());
    platform::Image24 image;
    ASSERT_TRUE(
        desktop->Capture({client.left, client.top}, client.Width(), client.Height(), image));
    ASSERT_TRUE(shot.client.CreateFromBitmap(std::move(image)));
    shot.dpi = dpi;
    shot.windowWidth = outer->Width();
    shot.windowHeight = outer->Height();
    shot.menuHeight = client.top - outer->top;
    SaveScreenshot(*desktop, found->top, "zindle-window-" + std::to_string(dpi) + "dpi.bmp");
    std::filesystem::remove_all(folder);
}

// On denser screens the window grows around the skin instead of stretching its client: the
// menu bar gets taller with the desktop's font, while the skin, the buttons and the text lines
// keep the places they have at 96 DPI, pixel for pixel. Only the hint display moves and grows,
// and the news ticker's corner is left out (its text comes from the network).
TEST(ZindleDenseScreens, TheWindowGrowsAroundTheSkinsLayout) {
    std::vector<DenseShot> shots(4);
    const int dpis[] = {96, 120, 144, 192};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        ShootAtDpi(dpis[i], shots[i]);
        if (HasFatalFailure()) {
            return;
        }
    }
    const DenseShot& base = shots[0];
    const platform::Rect display{7, 11, 7 + 221, 11 + 181};  // both places of the display
    const platform::Rect ticker{227 - 75, 328 - 17, 227 - 4, 328 - 3};
    const auto inside = [](const platform::Rect& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const DenseShot& shot = shots[i];
        int differing = 0;
        std::string first;
        for (int y = 0; y < 328; ++y) {
            for (int x = 0; x < 227; ++x) {
                if (inside(display, x, y) || inside(ticker, x, y)) {
                    continue;
                }
                // The picture's rows run bottom-up.
                const screen::RgbQuad a = base.client.PixelColor(x, 327 - y);
                const screen::RgbQuad b = shot.client.PixelColor(x, 327 - y);
                if (a.red != b.red || a.green != b.green || a.blue != b.blue) {
                    if (differing++ == 0) {
                        first = std::to_string(x) + "," + std::to_string(y);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << shot.dpi << " DPI differs from 96 DPI first at " << first;
        EXPECT_EQ(shot.windowWidth, base.windowWidth) << shot.dpi;
        EXPECT_GE(shot.menuHeight, shots[i - 1].menuHeight) << shot.dpi;
        EXPECT_EQ(shot.windowHeight, shot.menuHeight + 328) << shot.dpi;
    }
    EXPECT_GT(shots.back().menuHeight, base.menuHeight)
        << "the menu bar does not grow with the desktop's font";
}

// The play cycle recognises the bug-report dialog by its X11 class and title, although Qt
// gives every window of a program the program's own class.
TEST(BugReportWindow, CarriesItsOwnClassAndTitle) {
    std::string error;
    std::unique_ptr<x11test::XServer> server = x11test::XServer::Start({}, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<platform::x11::X11Desktop> desktop =
        platform::x11::X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    const std::filesystem::path folder = MakeFolder("bugreport");
    Zindle probe(server->DisplayName(), folder, ZINDLE_BUG_REPORT_PROBE);
    bool found = false;
    const auto deadline = Clock::now() + kStartLimit;
    while (!found && Clock::now() < deadline) {
        for (platform::WindowId window : desktop->TopLevelWindows()) {
            found = found || (desktop->ClassName(window) == "libBRDlg" &&
                              desktop->Title(window) == "Send Bug Report" &&
                              desktop->IsVisible(window));
        }
        std::this_thread::sleep_for(kPollStep);
    }
    EXPECT_TRUE(found) << probe.Log();
    std::filesystem::remove_all(folder);
}

// In a Wayland session where no browser shows up as an X client, the companion says once how
// to start one under XWayland (on stderr, and in the tray where there is one), and goes on
// reading "Game Not Found".
TEST(ZindleInAWaylandSession, TellsOnceHowToStartTheBrowserUnderXWayland) {
    std::string error;
    std::unique_ptr<x11test::XServer> server = x11test::XServer::Start({}, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<platform::x11::X11Desktop> desktop =
        platform::x11::X11Desktop::Open(server->DisplayName().c_str(), error);
    ASSERT_TRUE(desktop) << error;
    const std::filesystem::path folder = MakeFolder("wayland");
    // The child inherits the variable; the test's own environment gets its old value back.
    const char* oldWayland = std::getenv("WAYLAND_DISPLAY");
    const std::optional<std::string> restore =
        oldWayland ? std::optional<std::string>(oldWayland) : std::nullopt;
    setenv("WAYLAND_DISPLAY", "wayland-zindle-test", 1);
    Zindle zindle(server->DisplayName(), folder);
    if (restore) {
        setenv("WAYLAND_DISPLAY", restore->c_str(), 1);
    } else {
        unsetenv("WAYLAND_DISPLAY");
    }
    const std::optional<FoundWindow> found = WaitForWindow(*desktop, {227, 328});
    ASSERT_TRUE(found.has_value()) << zindle.Log();

    const std::string notice = "--ozone-platform=x11, or Firefox with MOZ_ENABLE_WAYLAND=0";
    const auto deadline = Clock::now() + kStartLimit;
    while (zindle.Log().find(notice) == std::string::npos && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
    }
    ASSERT_NE(zindle.Log().find(notice), std::string::npos) << zindle.Log();
    const platform::Rect& client = found->client;
    EXPECT_GE(WaitForStatusText(*desktop, {client.left + 9, client.bottom - 19, client.right - 75,
                                           client.bottom - 2}),
              20)
        << "the status line keeps its text";

    XInput input(server->DisplayName());
    ASSERT_TRUE(input.IsOpen());
    input.RequestClose(found->top);
    const std::optional<int> code = zindle.WaitExit(kExitLimit);
    ASSERT_TRUE(code.has_value()) << zindle.Log();
    EXPECT_EQ(*code, 0);
    const std::string log = zindle.Log();
    EXPECT_EQ(log.find(notice), log.rfind(notice)) << "said more than once:\n" << log;
    std::filesystem::remove_all(folder);
}

TEST(ZindleWithoutDisplay, SaysSoAndExitsWithOne) {
    const std::filesystem::path folder = MakeFolder("nodisplay");
    Zindle zindle(std::nullopt, folder);
    const std::optional<int> code = zindle.WaitExit(kExitLimit);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_NE(zindle.Log().find("DISPLAY"), std::string::npos) << zindle.Log();
    std::filesystem::remove_all(folder);
}

}  // namespace
