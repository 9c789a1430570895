#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <windows.h>

#include "config/Settings.h"

namespace app::win32 {

/// The Program options dialog over `settings`, modal over `owner`; what it shows, accepts and
/// writes is app::ProgramOptions'. True when it closed with OK and `file` was written.
bool RunProgramOptionsDialog(HWND owner, config::Settings& settings,
                             const std::filesystem::path& file);

/// The About box, modal over `owner`: the texts of app/AboutBox.h, its two links opened
/// through `openUrl`.
void RunAboutBox(HWND owner, HICON icon, const std::function<void(const std::string&)>& openUrl);

}  // namespace app::win32
