#include "helplib/win32/BugReportWindow.h"

#include <ctime>
#include <utility>

#include "config/ProgramPaths.h"
#include "config/UserFolders.h"
#include "helplib/BugReportText.h"

namespace helplib::win32 {
namespace {

namespace fs = std::filesystem;

constexpr int kDescriptionId = 101;
constexpr int kScreenshotBoxId = 102;
constexpr int kStatusId = 103;

// The layout in pixels at 96 dots per inch, scaled to the screen's.
constexpr int kMargin = 10;
constexpr int kClientWidth = 420;
constexpr int kClientHeight = 344;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;

const wchar_t* ClassName() {
    static const std::wstring name = FromUtf8(kBugReportClass);
    return name.c_str();
}

bool RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExW(instance, ClassName(), &existing)) {
        return true;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName();
    return ::RegisterClassExW(&windowClass) != 0;
}

/// The module this code lives in (the DLL, not the program that loaded it).
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ReportStamp(local);
}

}  // namespace

BugReportWindow::BugReportWindow(std::string tag, HWND gameWindow, fs::path folder)
    : tag_(std::move(tag)), gameWindow_(gameWindow), folder_(std::move(folder)) {}

BugReportWindow::~BugReportWindow() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
    if (font_ != nullptr) {
        ::DeleteObject(font_);
    }
}

HWND BugReportWindow::AddControl(const wchar_t* className, const std::wstring& text, DWORD style,
                                 int x, int y, int width, int height, int id) {
    const auto scale = [this](int pixels) { return ::MulDiv(pixels, dpi_, 96); };
    const HWND control = ::CreateWindowExW(
        0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, scale(x), scale(y),
        scale(width), scale(height), window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    if (control != nullptr && font_ != nullptr) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    return control;
}

bool BugReportWindow::Create(HWND owner) {
    const HINSTANCE instance = ThisModule();
    if (!RegisterClassOnce(instance, &Procedure)) {
        return false;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font_ = ::CreateFontIndirectW(&metrics.lfMessageFont);
    }

    const HDC screen = ::GetDC(nullptr);
    if (screen != nullptr) {
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        dpi_ = dpi > 0 ? dpi : 96;
        ::ReleaseDC(nullptr, screen);
    }
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, ::MulDiv(kClientWidth, dpi_, 96), ::MulDiv(kClientHeight, dpi_, 96)};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred over the owner, or the screen's work area when there is none.
    RECT over{};
    if (owner == nullptr || !::GetWindowRect(owner, &over)) {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    }
    const int x = over.left + ((over.right - over.left) - width) / 2;
    const int y = over.top + ((over.bottom - over.top) - height) / 2;

    window_ = ::CreateWindowExW(kExStyle, ClassName(), FromUtf8(kBugReportTitle).c_str(), kStyle,
                                x > 0 ? x : 0, y > 0 ? y : 0, width, height, owner, nullptr,
                                instance, this);
    if (window_ == nullptr) {
        return false;
    }

    constexpr int kInner = kClientWidth - 2 * kMargin;
    constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;
    AddControl(L"STATIC", FromUtf8(kDescriptionPrompt), kText, kMargin, 10, kInner, 20, -1);
    description_ = AddControl(L"EDIT", L"",
                              WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_WANTRETURN,
                              kMargin, 32, kInner, 140, kDescriptionId);
    screenshotBox_ = AddControl(L"BUTTON", FromUtf8(kScreenshotBoxText),
                                WS_TABSTOP | BS_AUTOCHECKBOX, kMargin, 180, kInner, 20,
                                kScreenshotBoxId);
    // Unticked by default; only a picture taken as the dialog opened can be attached.
    ::EnableWindow(screenshotBox_, screenshot_.has_value() ? TRUE : FALSE);
    AddControl(L"STATIC", FromUtf8(SaveFolderNotice(PathText(folder_))), kText, kMargin, 208,
               kInner, 52, -1);
    status_ = AddControl(L"STATIC", L"", kText, kMargin, 264, kInner, 36, kStatusId);
    AddControl(L"BUTTON", FromUtf8(kSaveButtonText), WS_TABSTOP | BS_DEFPUSHBUTTON,
               kClientWidth - kMargin - 2 * kButtonWidth - 8, 308, kButtonWidth, kButtonHeight,
               IDOK);
    AddControl(L"BUTTON", FromUtf8(kCancelButtonText), WS_TABSTOP | BS_PUSHBUTTON,
               kClientWidth - kMargin - kButtonWidth, 308, kButtonWidth, kButtonHeight,
               IDCANCEL);
    return description_ != nullptr && screenshotBox_ != nullptr && status_ != nullptr;
}

std::optional<fs::path> BugReportWindow::RunModal(HWND owner) {
    // Before the dialog exists, so it is not in the picture.
    if (gameWindow_ != nullptr) {
        screenshot_ = CaptureWindow(gameWindow_);
    }
    if (!Create(owner)) {
        return std::nullopt;
    }
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        ::EnableWindow(owner, FALSE);
    }
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(description_);

    MSG message{};
    bool quit = false;
    while (!done_) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            break;
        }
        if (!::IsDialogMessageW(window_, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // The owner first, so activation goes back to it and not to another program's window.
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    ::DestroyWindow(window_);
    window_ = nullptr;
    if (quit) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
    }
    return savedPath_;
}

LRESULT CALLBACK BugReportWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<BugReportWindow*>(create->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<BugReportWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ != window) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT BugReportWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                done_ = SaveReport();
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                done_ = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            done_ = true;  // the loop destroys the window
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

bool BugReportWindow::SaveReport() {
    const std::string stamp = LocalStamp();
    BugReportFields fields;
    fields.tag = tag_;
    fields.description = ToUtf8(WindowText(description_));
    fields.programVersion = std::string(kProgramVersionText);
    const fs::path settings = config::SettingsFilePath().make_preferred();
    fields.optionsPath = PathText(settings);
    fields.options = ReadOptionsText(settings);
    fields.gameWindow = reinterpret_cast<std::uintptr_t>(gameWindow_);

    if (screenshot_ && ::SendMessageW(screenshotBox_, BM_GETCHECK, 0, 0) == BST_CHECKED &&
        !folder_.empty() && config::CreatePrivateFolder(folder_).empty()) {
        const std::string name = ScreenshotFileName(stamp);
        const std::string png = EncodePng(*screenshot_);
        if (!png.empty() && WriteNewFile(folder_ / FromUtf8(name), png).empty()) {
            fields.screenshotFile = name;
        }
    }

    const auto path = WriteReportFile(folder_, stamp, FormatBugReportText(fields));
    if (!path) {
        ::SetWindowTextW(status_, FromUtf8(SaveFailedText(PathText(folder_))).c_str());
        return false;
    }
    savedPath_ = *path;
    return true;
}

}  // namespace helplib::win32
