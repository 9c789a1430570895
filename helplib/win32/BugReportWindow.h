#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "helplib/win32/ReportFiles.h"

namespace helplib::win32 {

/// The "Send Bug Report" dialog of the Windows help library, made of plain controls: the user
/// describes the problem and saves the report; the game window's screenshot, taken as the
/// dialog opens (before the dialog covers it), is attached only when the box is ticked.
class BugReportWindow {
public:
    BugReportWindow(std::string tag, HWND gameWindow, std::filesystem::path folder);
    ~BugReportWindow();
    BugReportWindow(const BugReportWindow&) = delete;
    BugReportWindow& operator=(const BugReportWindow&) = delete;

    /// Shows the dialog over `owner` (disabled meanwhile; may be null) and returns when the
    /// user saved the report or cancelled: the saved report's path, or nullopt. A WM_QUIT that
    /// arrives meanwhile closes the dialog and is posted again for the caller's loop.
    std::optional<std::filesystem::path> RunModal(HWND owner);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Create(HWND owner);
    HWND AddControl(const wchar_t* className, const std::wstring& text, DWORD style, int x,
                    int y, int width, int height, int id);
    /// Saves the report; true when it is written, false with the reason shown.
    bool SaveReport();

    std::string tag_;
    HWND gameWindow_;
    std::filesystem::path folder_;
    std::optional<ScreenPicture> screenshot_;
    HWND window_ = nullptr;
    HWND description_ = nullptr;
    HWND screenshotBox_ = nullptr;
    HWND status_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    bool done_ = false;
    std::optional<std::filesystem::path> savedPath_;
};

}  // namespace helplib::win32
