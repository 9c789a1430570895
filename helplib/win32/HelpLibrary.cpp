// The four entry points of zindlehelp.dll. Links go to the shell's "open" verb with the fixed
// addresses, never through a command line.

#include "helplib/HelpLibrary.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "config/ExternalAddresses.h"
#include "config/ProgramPaths.h"
#include "helplib/win32/BugReportWindow.h"
#include "helplib/win32/ReportFiles.h"

namespace {

namespace fs = std::filesystem;

/// An https address of printable ASCII without spaces or quotes: nothing the shell could take
/// for a program or its arguments.
bool IsWebAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    return address.size() > kScheme.size() && address.substr(0, kScheme.size()) == kScheme &&
           std::all_of(address.begin(), address.end(), [](char c) {
               return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '<' && c != '>';
           });
}

void OpenWithShell(const std::wstring& target) {
    ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenAddress(std::string_view address) {
    if (IsWebAddress(address)) {
        OpenWithShell(helplib::win32::FromUtf8(address));
    }
}

/// The instructions installed beside the program: <program folder>\docs\instructions.html.
fs::path InstructionsBesideProgram() {
    const std::string folder = config::GetProgramFolder();
    if (folder.empty()) {
        return {};
    }
    const fs::path page = fs::path(folder) / L"docs" / L"instructions.html";
    std::error_code ec;
    return fs::is_regular_file(page, ec) ? page : fs::path();
}

}  // namespace

extern "C" {

void RequestAFeature() { OpenAddress(config::kSupportContactUrl); }

void Forum() { OpenAddress(config::kMakerHomeUrl); }

void HelpFile() {
    const fs::path page = InstructionsBesideProgram();
    if (!page.empty()) {
        OpenWithShell(page.native());
    }
}

void BugReport(const char* tag, std::uint64_t window) {
    HWND gameWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    if (gameWindow != nullptr && !::IsWindow(gameWindow)) {
        gameWindow = nullptr;  // gone already: nothing to show
    }
    helplib::win32::BugReportWindow dialog(tag != nullptr ? tag : "", gameWindow,
                                           helplib::win32::DefaultReportFolder());
    dialog.RunModal(::GetActiveWindow());
}
}
