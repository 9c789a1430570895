#pragma once

// The help library: the program's help menu items and the bug-report dialog. A shared
// library of its own, with plain C entry points, so it can be replaced without rebuilding the
// program.

#include <cstdint>

// On Windows a DLL (zindlehelp.dll) exports the four functions and the program imports them;
// elsewhere the shared library shows only them.
#if defined(_WIN32)
#if defined(ZINDLE_HELP_BUILDING)
#define ZINDLE_HELP_API __declspec(dllexport)
#else
#define ZINDLE_HELP_API __declspec(dllimport)
#endif
#elif defined(ZINDLE_HELP_BUILDING) && defined(__GNUC__)
#define ZINDLE_HELP_API __attribute__((visibility("default")))
#else
#define ZINDLE_HELP_API
#endif

extern "C" {

/// Opens the maker's page for requesting a feature in the default browser.
ZINDLE_HELP_API void RequestAFeature();
/// Opens the program's bundled instructions; does nothing when they are not installed.
ZINDLE_HELP_API void HelpFile();
/// Opens the maker's web site in the default browser.
ZINDLE_HELP_API void Forum();
/// Shows the modal "Send Bug Report" dialog (window class "libBRDlg"). `tag` names where it
/// was opened from; `window` is the game window (an X window id, on Windows its HWND; 0 for
/// none), of which the user may attach a screenshot. The report is saved to a local folder;
/// nothing is sent.
ZINDLE_HELP_API void BugReport(const char* tag, std::uint64_t window);
}
