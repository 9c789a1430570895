#pragma once

// The Windows help library's files: the report folder, new files written whole without ever
// replacing one, the settings text a report quotes, and the game window's screenshot.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helplib::win32 {

/// UTF-8 from a wide string and back; invalid sequences become U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

/// A path as UTF-8 text for the dialog and the report.
std::string PathText(const std::filesystem::path& path);

/// %LOCALAPPDATA%\Runevault Zindle\bug-reports, beside the companion's other data; empty when
/// the profile folder is unknown (saving then fails with the reason shown).
std::filesystem::path DefaultReportFolder();

/// The text of the settings file for a report: its first kMaxOptionsBytes bytes, or
/// kNoSettingsFileText when it cannot be read.
std::string ReadOptionsText(const std::filesystem::path& settingsFile);

/// Lines ended by "\r\n", as Windows' text files are, whatever the text had ("\n" or "\r\n").
std::string WindowsLineEnds(std::string_view text);

/// Writes `bytes` to a new file `folder`\`name`, flushed to the disk. Never replaces or follows
/// anything already at the name (CREATE_NEW). Empty on success, else the call that failed and
/// why; `exists` is set when the name is taken.
std::string WriteNewFile(const std::filesystem::path& file, std::string_view bytes,
                         bool* exists = nullptr);

/// Writes a report as "bug-report-<stamp>.txt" (or "-2", "-3", … when the name is taken) in
/// `folder`, created if missing. The file's path, or nullopt when it cannot be written.
std::optional<std::filesystem::path> WriteReportFile(const std::filesystem::path& folder,
                                                     std::string_view stamp,
                                                     std::string_view text);

/// The pixels of a screen area, rows from the top, 8-bit RGB.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

/// What the screen shows inside the window `window`'s visible frame, copied from the screen
/// by the Windows desktop (BitBlt); the part off every screen is black. Nullopt when the
/// window is gone or empty, or the copy fails.
std::optional<ScreenPicture> CaptureWindow(HWND window);

/// The picture as PNG bytes; empty when libpng fails.
std::string EncodePng(const ScreenPicture& picture);

}  // namespace helplib::win32
