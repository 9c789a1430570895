#pragma once

// What a bug report says and how its files are named, the same in every build of the help
// library: the Qt dialog and the Win32 one only draw it and write the bytes.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace helplib {

inline constexpr const char* kBugReportTitle = "Send Bug Report";
/// The dialog's window class (X11 WM_CLASS on Linux, the registered class on Windows).
inline constexpr const char* kBugReportClass = "libBRDlg";

inline constexpr std::string_view kDescriptionPrompt =
    "Describe what went wrong and what you did just before:";
inline constexpr std::string_view kScreenshotBoxText = "Attach a screenshot of the game window";
inline constexpr std::string_view kSaveButtonText = "Save Report";
inline constexpr std::string_view kCancelButtonText = "Cancel";
/// The program a report comes from, as the main window's title names it.
inline constexpr std::string_view kProgramVersionText = "Runevault Zindle 3.0 - Vexa version";
/// What a report says in place of the settings when there is no file to read.
inline constexpr std::string_view kNoSettingsFileText = "(no settings file)";

/// Bounded: the settings file is small; anything larger is not ours.
inline constexpr std::size_t kMaxOptionsBytes = 64 * 1024;
/// Bounded: file names already taken in the same second.
inline constexpr int kMaxReportNameAttempts = 100;

/// What goes into one report, as UTF-8 text.
struct BugReportFields {
    std::string tag;
    std::string description;
    std::string programVersion;
    std::string optionsPath;
    std::string options;         ///< the settings file's text, or kNoSettingsFileText
    std::string screenshotFile;  ///< file name of the attached screenshot, empty for none
    std::uint64_t gameWindow = 0;
};

/// The text of a report file, lines ended by '\n'.
std::string FormatBugReportText(const BugReportFields& fields);

/// The time stamp in report file names, "yyyyMMdd-HHmmss" of the local time `local`.
std::string ReportStamp(const std::tm& local);

/// The name of a report file: "bug-report-<stamp>.txt" on the first attempt,
/// "bug-report-<stamp>-<attempt>.txt" after (attempt 2 up to kMaxReportNameAttempts).
std::string ReportFileName(std::string_view stamp, int attempt);

/// The name of the screenshot saved with a report: "bug-report-<stamp>.png".
std::string ScreenshotFileName(std::string_view stamp);

/// The dialog's line saying where reports go and that nothing is sent.
std::string SaveFolderNotice(std::string_view folder);

/// The dialog's status line when a report cannot be written to `folder`.
std::string SaveFailedText(std::string_view folder);

}  // namespace helplib
