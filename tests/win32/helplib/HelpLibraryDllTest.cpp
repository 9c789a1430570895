// zindlehelp.dll loaded as the program loads it. The bug-report dialog is modal on the calling
// thread, so a second thread plays the user: it finds the dialog by its class and title, types
// the description, ticks or leaves the screenshot box and presses a button.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds of the waits: the dialog shows, and a painted window reaches the screen, within
// these even on a busy machine.
constexpr auto kShowLimit = 20s;

using BugReportCall = void (*)(const char*, std::uint64_t);
using HelpCall = void (*)();

using win32test::WaitUntil;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        files.push_back(entry.path());
    }
    return files;
}

std::wstring Text(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

/// The dialog's child control of class `className` whose text starts with `prefix`.
HWND FindChild(HWND dialog, const wchar_t* className, const std::wstring& prefix) {
    struct Search {
        const wchar_t* className;
        std::wstring prefix;
        HWND found = nullptr;
    } search{className, prefix};
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(child, name, 64);
            if (::lstrcmpiW(name, s->className) == 0 && Text(child).rfind(s->prefix, 0) == 0) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

/// What the user's thread saw of the dialog.
struct DialogSeen {
    bool found = false;
    bool screenshotBoxEnabled = false;
    bool stillOpenAfterSave = false;
    std::wstring statusAfterSave;
};

/// The help library with a private profile: %LOCALAPPDATA% and %APPDATA% point into a fresh
/// folder, so reports land where the test reads them.
class HelpLibraryDll : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        profile_ = fs::path(temp) / (L"zindle-help-" + std::to_wstring(::GetCurrentProcessId()) +
                                     L"-" + std::to_wstring(++counter_));
        fs::remove_all(profile_);
        fs::create_directories(profile_ / L"Local");
        fs::create_directories(profile_ / L"Roaming");
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", (profile_ / L"Local").c_str());
        ::SetEnvironmentVariableW(L"APPDATA", (profile_ / L"Roaming").c_str());
        library_ = ::LoadLibraryW(L"" ZINDLE_HELP_DLL);
        ASSERT_NE(library_, nullptr) << "LoadLibraryW(" << ZINDLE_HELP_DLL << ") failed";
        bugReport_ = reinterpret_cast<BugReportCall>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "BugReport")));
        ASSERT_NE(bugReport_, nullptr);
    }
    void TearDown() override {
        if (library_ != nullptr) {
            ::FreeLibrary(library_);
        }
        std::error_code ec;
        fs::remove_all(profile_, ec);
    }

    fs::path ReportFolder() const { return profile_ / L"Local" / L"Runevault Zindle" / L"bug-reports"; }

    /// Calls BugReport on this thread while another thread acts as the user: `act` gets the
    /// dialog once it shows and presses what it wants.
    DialogSeen Run(const char* tag, std::uint64_t window,
                   const std::function<void(HWND, DialogSeen&)>& act) {
        DialogSeen seen;
        std::thread user([&] {
            HWND dialog = nullptr;
            seen.found = WaitUntil(
                [&] {
                    dialog = ::FindWindowW(L"libBRDlg", L"Send Bug Report");
                    return dialog != nullptr && ::IsWindowVisible(dialog);
                },
                kShowLimit);
            if (!seen.found) {
                return;
            }
            const HWND box = FindChild(dialog, L"Button", L"Attach a screenshot");
            seen.screenshotBoxEnabled = box != nullptr && ::IsWindowEnabled(box);
            act(dialog, seen);
            if (::IsWindow(dialog)) {
                ::PostMessageW(dialog, WM_CLOSE, 0, 0);  // never leave the caller waiting
            }
        });
        bugReport_(tag, window);
        user.join();
        return seen;
    }

    static void Type(HWND dialog, const wchar_t* description) {
        const HWND edit = FindChild(dialog, L"Edit", L"");
        ASSERT_NE(edit, nullptr);
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(description));
    }
    static void Press(HWND dialog, const wchar_t* button) {
        const HWND control = FindChild(dialog, L"Button", button);
        ASSERT_NE(control, nullptr) << "no button";
        ::SendMessageW(control, BM_CLICK, 0, 0);
    }

    fs::path profile_;
    HMODULE library_ = nullptr;
    BugReportCall bugReport_ = nullptr;
    static inline int counter_ = 0;
};

TEST_F(HelpLibraryDll, ExportsTheFourEntryPoints) {
    for (const char* name : {"RequestAFeature", "HelpFile", "Forum", "BugReport"}) {
        EXPECT_NE(::GetProcAddress(library_, name), nullptr) << name;
    }
}

// No game window, or one that is gone by the time the dialog opens: nothing to attach.
struct NoScreenshotCase {
    const char* name;
    bool staleWindow;
};

class BugReportWithoutWindow : public HelpLibraryDll,
                               public ::testing::WithParamInterface<NoScreenshotCase> {};

TEST_P(BugReportWithoutWindow, SavesTheDescriptionWithCrLfAndNoScreenshot) {
    std::uint64_t window = 0;
    if (GetParam().staleWindow) {
        const HWND gone = ::CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10,
                                            nullptr, nullptr, nullptr, nullptr);
        window = reinterpret_cast<std::uintptr_t>(gone);
        ::DestroyWindow(gone);
    }
    const DialogSeen seen = Run("hlpmenu", window, [](HWND dialog, DialogSeen&) {
        Type(dialog, L"The hint mark sat on the wrong card.\r\nTwice.");
        Press(dialog, L"Save Report");
    });
    ASSERT_TRUE(seen.found) << "no \"Send Bug Report\" dialog of class libBRDlg";
    EXPECT_FALSE(seen.screenshotBoxEnabled);

    const std::vector<fs::path> files = FilesIn(ReportFolder());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("bug-report-", 0), 0u) << name;
    EXPECT_EQ(files[0].extension(), ".txt");
    const std::string text = ReadFile(files[0]);
    EXPECT_NE(text.find("Runevault Zindle bug report\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Program: Runevault Zindle 3.0 - Vexa version\r\n"), std::string::npos);
    EXPECT_NE(text.find("Opened from: hlpmenu\r\n"), std::string::npos);
    EXPECT_NE(text.find("Game window: none\r\n"), std::string::npos);
    EXPECT_NE(text.find("Screenshot: none\r\n"), std::string::npos);
    EXPECT_NE(text.find("The hint mark sat on the wrong card.\r\nTwice.\r\n"), std::string::npos);
    EXPECT_NE(text.find("Quorvane.ini):\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    EXPECT_EQ(text.find('\n', 0) - 1, text.find('\r', 0));  // every line ends in "\r\n"
}

INSTANTIATE_TEST_SUITE_P(Cases, BugReportWithoutWindow,
                         ::testing::Values(NoScreenshotCase{"NoWindow", false},
                                           NoScreenshotCase{"WindowGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpLibraryDll, CancelWritesNothing) {
    const DialogSeen seen = Run("hlpmenu", 0, [](HWND dialog, DialogSeen&) {
        Type(dialog, L"never saved");
        Press(dialog, L"Cancel");
    });
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(FilesIn(ReportFolder()).empty());
}

TEST_F(HelpLibraryDll, UnwritableFolderKeepsTheDialogOpenWithTheReason) {
    // A file where the report folder should be.
    fs::create_directories(ReportFolder().parent_path());
    std::ofstream(ReportFolder()) << "not a folder";
    const DialogSeen seen = Run("hlpmenu", 0, [](HWND dialog, DialogSeen& seen) {
        Type(dialog, L"lost?");
        Press(dialog, L"Save Report");
        seen.stillOpenAfterSave = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
        const HWND status = FindChild(dialog, L"Static", L"The report could not be saved");
        seen.statusAfterSave = status != nullptr ? Text(status) : L"";
        Press(dialog, L"Cancel");
    });
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.stillOpenAfterSave);
    EXPECT_NE(seen.statusAfterSave.find(ReportFolder().native()), std::wstring::npos)
        << "status: " << fs::path(seen.statusAfterSave).string();
    EXPECT_EQ(ReadFile(ReportFolder()), "not a folder");
}

// A window of this thread painted one colour, standing in for the game.
constexpr COLORREF kGameColour = RGB(200, 40, 30);

TEST_F(HelpLibraryDll, TickedBoxSavesTheGameWindowsPictureBesideTheReport) {
    const HBRUSH brush = ::CreateSolidBrush(kGameColour);
    WNDCLASSW game{};
    game.lpfnWndProc = ::DefWindowProcW;
    game.hInstance = ::GetModuleHandleW(nullptr);
    game.hbrBackground = brush;
    game.lpszClassName = L"ZindleHelpTestGame";
    ::RegisterClassW(&game);
    const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, L"ZindleHelpTestGame", L"Runevault",
                                          WS_POPUP | WS_VISIBLE, 500, 100, 240, 160, nullptr,
                                          nullptr, game.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ::UpdateWindow(window);
    // The picture is taken from the screen: wait until the window's colour is there.
    const HDC screen = ::GetDC(nullptr);
    const bool painted = WaitUntil(
        [&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&message);
            }
            return ::GetPixel(screen, 620, 180) == kGameColour;
        },
        kShowLimit);
    ::ReleaseDC(nullptr, screen);
    ASSERT_TRUE(painted) << "the stand-in game window never reached the screen";

    const DialogSeen seen = Run("playing", reinterpret_cast<std::uintptr_t>(window),
                                [](HWND dialog, DialogSeen&) {
                                    Type(dialog, L"Wrong hold.");
                                    Press(dialog, L"Attach a screenshot");
                                    Press(dialog, L"Save Report");
                                });
    ::DestroyWindow(window);
    ::DeleteObject(brush);
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.screenshotBoxEnabled);

    fs::path report;
    fs::path picture;
    for (const fs::path& file : FilesIn(ReportFolder())) {
        (file.extension() == ".png" ? picture : report) = file;
    }
    ASSERT_FALSE(report.empty());
    ASSERT_FALSE(picture.empty()) << "no screenshot saved";
    EXPECT_EQ(picture.stem(), report.stem());  // bug-report-<stamp>.png beside .txt
    const std::string text = ReadFile(report);
    EXPECT_NE(text.find("Screenshot: " + picture.filename().string() + "\r\n"), std::string::npos)
        << text;
    std::ostringstream hex;
    hex << "Game window: 0x" << std::hex << reinterpret_cast<std::uintptr_t>(window) << "\r\n";
    EXPECT_NE(text.find(hex.str()), std::string::npos) << text;

    const std::string bytes = ReadFile(picture);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 240u);
    EXPECT_EQ(image.height, 160u);
    const std::size_t centre = (80u * image.width + 120u) * 3u;
    EXPECT_EQ(rgb[centre + 0], GetRValue(kGameColour));
    EXPECT_EQ(rgb[centre + 1], GetGValue(kGameColour));
    EXPECT_EQ(rgb[centre + 2], GetBValue(kGameColour));
}

}  // namespace
