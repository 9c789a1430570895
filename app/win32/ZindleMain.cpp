// zindle.exe: the companion's start-up and shutdown on Windows, in the order every front end
// keeps: the command line, one companion per session, the user's calibration, the main window
// and its start-up steps, the message loop, and the run's report at exit.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RunReport.h"
#include "app/UserFiles.h"
#include "app/win32/MainWindow.h"
#include "app/win32/WideText.h"
#include "app/win32/panels/CalibrationWindow.h"
#include "config/InstanceLock.h"
#include "config/Settings.h"
#include "config/UserFolders.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Desktop.h"
#include "recog/TextRecog.h"
#include "screen/CalibrationFiles.h"
#include "screen/PlayState.h"

namespace {

/// The exit status when the run itself went well but its report could not be written.
constexpr int kReportNotWritten = 3;
/// The lock's name for the session: the mutex already lives in the session's own namespace.
constexpr const char* kLockDisplay = "desktop";

/// A path from UTF-8 text (the command line after conversion).
std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// The command line as UTF-8 arguments, the program first.
std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {"zindle"};
    }
    for (int i = 0; i < count; ++i) {
        arguments.push_back(platform::win32::ToUtf8(wide[i], std::wcslen(wide[i])));
    }
    ::LocalFree(wide);
    return arguments;
}

/// The first companion's main window: the one it published, if that window still belongs to
/// the holder's process, else a window of the holder's process with the main window's class.
/// The record is only a hint; the system says who owns what.
HWND FindFirstInstanceWindow(const platform::win32::Win32Desktop& desktop,
                             const config::InstanceLock::Holder& holder) {
    if (!holder.pid) {
        return nullptr;
    }
    if (holder.window && desktop.ProcessOf(*holder.window) == *holder.pid) {
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*holder.window));
    }
    for (const platform::WindowId window : desktop.TopLevelWindows()) {
        if (desktop.ProcessOf(window) == *holder.pid &&
            desktop.ClassName(window) == "RunevaultZindleMain") {
            return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
        }
    }
    return nullptr;
}

int Run() {
    const std::vector<std::string> arguments = Arguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const app::RunOptions options =
        app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (options.help) {
        std::fputs(app::kUsage, stdout);
        return 0;
    }
    // Before the first window: the process reads and clicks the screen in physical pixels.
    platform::win32::EnableDpiAwareness();
    platform::win32::Win32Desktop desktop;

    // Two companions in one session would both click into the same game: a second start shows
    // the first one and leaves.
    const auto runtimeFolder = config::UserRuntimeFolder(config::UserFolderEnvironment::Current());
    std::optional<config::InstanceLock> instanceLock;
    if (runtimeFolder) {
        instanceLock.emplace(config::InstanceLock::Acquire(*runtimeFolder, kLockDisplay));
    }
    if (instanceLock && instanceLock->Result() == config::InstanceLock::Outcome::HeldElsewhere) {
        const config::InstanceLock::Holder& holder = instanceLock->HolderRecord();
        const HWND first = FindFirstInstanceWindow(desktop, holder);
        bool shown = false;
        if (first != nullptr) {
            // The first companion restores itself (it may be in the notification area); this
            // process, the one the user just started, lends it the right to come to the front.
            ::AllowSetForegroundWindow(static_cast<DWORD>(holder.pid.value_or(0)));
            ::PostMessageW(first, app::win32::MainWindow::kBringToFrontMessage, 0, 0);
            shown = desktop.BringToFront(
                static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(first)));
        }
        std::printf("zindle: already running (process %lld)%s\n",
                    static_cast<long long>(holder.pid.value_or(0)),
                    shown ? "; brought its window to the front" : "");
        return 0;
    }
    if (!instanceLock || instanceLock->Result() == config::InstanceLock::Outcome::Failed) {
        // Not a reason to refuse to run: the user may have only this one.
        std::fprintf(stderr, "zindle: cannot check for another companion: %s\n",
                     instanceLock ? instanceLock->Error().c_str() : "no local application data");
    }

    if (options.dumpGlyphs) {
        std::error_code ignored;
        std::filesystem::create_directories(PathFromUtf8(*options.dumpGlyphs), ignored);
        recog::EnableGlyphDump(PathFromUtf8(*options.dumpGlyphs));
    }
    const app::CalibrationStart calibration =
        app::LoadUserCalibration(options.calibration ? options.calibration->c_str() : nullptr);

    platform::win32::Win32Clock clock;
    config::Settings settings;
    screen::PlayState playState;
    app::win32::MainWindow window(app::win32::MainWindow::Services{
        desktop, clock, settings, playState, true, options.tickerUrl, app::HandHistoryPath(),
        calibration.folder,
        options.layout ? PathFromUtf8(*options.layout + ".calibration")
                       : std::filesystem::path()});
    if (!window.Create()) {
        return 1;
    }
    if (calibration.load.folderFound) {
        // The first tick's status replaces it; a refused file is also named on stderr.
        window.SetStatusLine(0, calibration.load.Summary());
    }
    if (options.layout) {
        window.KeepLayoutFile(PathFromUtf8(*options.layout));
    }
    if (options.report) {
        window.KeepLiveReport(PathFromUtf8(*options.report));
    }
    window.Show();
    if (!calibration.load.problems.empty()) {
        // A refused calibration file must not go unnoticed behind a status line the next tick
        // rewrites; the box does not stop the companion, whose messages go on meanwhile.
        const std::wstring text = app::win32::Widen(calibration.RefusedText());
        window.RunLater([text] {
            ::MessageBoxW(nullptr, text.c_str(), L"Calibration", MB_OK | MB_ICONWARNING);
        });
    }
    if (instanceLock && instanceLock->Result() == config::InstanceLock::Outcome::Acquired &&
        !instanceLock->PublishWindow(static_cast<std::uint64_t>(
            reinterpret_cast<std::uintptr_t>(window.Handle())))) {
        std::fprintf(stderr, "zindle: %s\n", instanceLock->Error().c_str());
    }

    // The run lasts until the main window is closed (close box, Escape, Exit).
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (app::win32::TakeDialogMessage(&msg) || window.TakeMessage(msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (options.report &&
        !app::WriteRunReport(PathFromUtf8(*options.report), window.TheCompanion().Stats(),
                             window.Text(0), playState.autoPlay,
                             window.TheCompanion().RefusedClicks())) {
        return kReportNotWritten;
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return Run(); }
