#include "app/win32/MainWindow.h"

#include <shellapi.h>
#include <mmsystem.h>
// The companion's view has a PlaySound of its own; the system's is called by its wide name.
#undef PlaySound

#include <cstdio>
#include <cwchar>
#include <utility>

#include "app/AboutBox.h"
#include "app/SkinGeometry.h"
#include "app/win32/BufferDc.h"
#include "app/win32/CommandIds.h"
#include "app/win32/Dialogs.h"
#include "app/win32/TickerStripHost.h"
#include "app/win32/WebAddress.h"
#include "app/win32/WideText.h"
#include "app/win32/panels/CalibrationWindow.h"
#include "app/win32/panels/CoachWindow.h"
#include "config/FileIo.h"
#include "platform/win32/Win32Desktop.h"

#ifdef ZINDLE_HAVE_HELP_LIBRARY
#include "helplib/HelpLibrary.h"
#endif

namespace app::win32 {

namespace {

using namespace app::skin;
constexpr unsigned kBaseDpiUnsigned = static_cast<unsigned>(kBaseDpi);
constexpr int kMainIconResource = 128;
// The window's own timers (the companion's run on the timer host's window).
constexpr UINT_PTR kLiveReportTimer = 1;
// How long a notice stays in the notification area.
constexpr UINT kNoticeShownMs = 15000;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr UINT kLayoutMessage = WM_APP + 2;

void SetLook(BitmapButton& button, const LookIds& ids) {
    button.SetBitmaps(ids[0], ids[1], ids[2], ids[3]);
}

RECT ToRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

unsigned WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"),
                                                 "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<unsigned>(dpi) : kBaseDpiUnsigned;
}

RECT PlaceAt(platform::Point topLeft) {
    return {topLeft.x, topLeft.y, topLeft.x + kButtonWidth, topLeft.y + kButtonHeight};
}

}  // namespace

MainWindow::MainWindow(Services services)
    : services_(std::move(services)),
      companion_(Companion::Services{services_.desktop,
                                     services_.clock,
                                     timers_,
                                     services_.settings,
                                     services_.playState,
                                     *this,
                                     *this,
                                     services_.startTicker,
                                     services_.tickerUrl,
                                     {},
                                     services_.handHistory,
                                     services_.calibrationFolder,
                                     {},
                                     {},
                                     {}}),
      display_(services_.settings, companion_.Screen()),
      skin_(GdiPicture::FromResource(kSkinBitmap)) {
    display_.SetClickPointSource([this] { return companion_.Engine().ClickPoint(); });
}

MainWindow::~MainWindow() {
    posted_->Detach();
    RemoveTrayIcon();
    // The Coach and calibration windows are owned windows: they go before their owner.
    coach_.reset();
    calibration_.reset();
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (textFont_ != nullptr) {
        ::DeleteObject(textFont_);
    }
    if (accelerators_ != nullptr) {
        ::DestroyAcceleratorTable(accelerators_);
    }
    if (trayMenu_ != nullptr) {
        ::DestroyMenu(trayMenu_);
    }
}

bool MainWindow::Create() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &MainWindow::WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    mainIcon_ = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kMainIconResource));
    if (mainIcon_ == nullptr) {
        mainIcon_ = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    }
    smallIcon_ = static_cast<HICON>(::LoadImageW(windowClass.hInstance,
                                                 MAKEINTRESOURCEW(kMainIconResource), IMAGE_ICON,
                                                 16, 16, LR_DEFAULTCOLOR));
    windowClass.hIcon = mainIcon_;
    windowClass.hIconSm = smallIcon_ != nullptr ? smallIcon_ : mainIcon_;
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    if (::RegisterClassExW(&windowClass) == 0 &&
        ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        std::fprintf(stderr, "zindle: RegisterClassExW: error %lu\n", ::GetLastError());
        return false;
    }
    BuildMenus();
    // A title, a system menu and a minimise box; no maximise box and no resizing. Its own
    // taskbar button. It starts at the top-left corner of the screen, frame included.
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                             WS_CLIPCHILDREN;
    window_ = ::CreateWindowExW(WS_EX_APPWINDOW, kClassName, kTitle, kStyle, 0, 0,
                                kSkinWidth + 16, kSkinHeight + 60, nullptr, menuBar_,
                                windowClass.hInstance, this);
    if (window_ == nullptr) {
        std::fprintf(stderr, "zindle: CreateWindowExW: error %lu\n", ::GetLastError());
        return false;
    }
    posted_->Attach(window_);

    // 1. The skin: expanded, the buttons' looks. The default button keeps its hover look.
    expanded_ = true;
    showHintButton_.Create(window_, kShowHintControl, L"Show Hint", PlaceAt(kShowHintPlace));
    playHintButton_.Create(window_, kPlayHintControl, L"Play Hint", PlaceAt(kPlayHintPlace));
    autoPlayButton_.Create(window_, kAutoPlayControl, L"AutoPlay", PlaceAt(kAutoPlayPlace));
    collapseButton_.Create(window_, kCollapseControl, L"Collapse", PlaceAt(kCollapsePlace));
    SetLook(autoPlayButton_, kAutoPlayIdleLook);
    SetLook(playHintButton_, kPlayHintLook);
    SetLook(showHintButton_, kShowHintLook);
    SetLook(collapseButton_, kCollapseLook);
    showHintButton_.SetDefaultButtonLook();
    // 2. The main icon: the class's. 3. The display on control 1009.
    display_.Create(window_, kDisplayControl, ToRect(kDisplayPlace));
    // 5-9. The base state, the random seed, the settings and the pay table, topmost or
    //      explicitly not, the start-up sound.
    companion_.LoadSettings();
    // 12. The main window's handle.
    services_.playState.mainWindow =
        static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(window_));
    // 13. The notification-area icon is added only when the window goes there.
    // 14. The controls' places. 15. The DPI: the client keeps the skin's size.
    LayOutControls();
    AdaptToDpi(WindowDpi(window_));
    // 16. The news ticker unless Control is held; the hand history; the first timers.
    companion_.Start();
    return true;
}

void MainWindow::Show() {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
    LayoutChanged();
}

void MainWindow::BuildMenus() {
    menuBar_ = ::CreateMenu();
    for (const Menu& menu : kMenuBar) {
        HMENU popup = ::CreatePopupMenu();
        for (const MenuItem& item : menu.items) {
            if (item.IsSeparator()) {
                ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            } else {
                ::AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(MenuCommandId(item.command)),
                              Widen(item.text).c_str());
            }
        }
        ::AppendMenuW(menuBar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                      Widen(menu.title).c_str());
    }
    trayMenu_ = ::CreatePopupMenu();
    for (const MenuItem& item : kTrayMenu) {
        if (item.IsSeparator()) {
            ::AppendMenuW(trayMenu_, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const int id = item.command == Command::ProgramOptions ? kTrayOptionsId
                                                               : MenuCommandId(item.command);
        ::AppendMenuW(trayMenu_, MF_STRING, static_cast<UINT_PTR>(id), Widen(item.text).c_str());
    }
    // Enter presses the default button, Show Hint; Escape ends the run as the close box does.
    ACCEL keys[] = {
        {FVIRTKEY, VK_RETURN, static_cast<WORD>(kShowHintControl)},
        {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(IDCANCEL)},
    };
    accelerators_ = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

void MainWindow::LayOutControls() {
    for (BitmapButton* button :
         {&showHintButton_, &playHintButton_, &autoPlayButton_, &collapseButton_}) {
        ::InvalidateRect(button->Handle(), nullptr, FALSE);
    }
}

void MainWindow::FitClient(int width, int height) {
    // The menu bar may wrap onto two lines at a new width: fit, then fit again to what the
    // frame and the menu bar take now.
    for (int pass = 0; pass < 2; ++pass) {
        RECT windowRect;
        RECT client;
        ::GetWindowRect(window_, &windowRect);
        ::GetClientRect(window_, &client);
        const int frameWidth = (windowRect.right - windowRect.left) - client.right;
        const int frameHeight = (windowRect.bottom - windowRect.top) - client.bottom;
        if (client.right == width && client.bottom == height) {
            return;
        }
        ::SetWindowPos(window_, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainWindow::AdaptToDpi(unsigned dpi) {
    dpi_ = dpi;
    // The skin is drawn pixel for pixel at every DPI: its texts keep their size with it. The
    // display takes the skin's whole panel on a dense screen.
    if (textFont_ == nullptr) {
        // Arial 10 points at a fixed 96 pixels per inch: 13 pixels high, normal weight.
        textFont_ = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, L"Arial");
    }
    const RECT place = ToRect(dpi > kBaseDpiUnsigned ? kDenseDisplayPlace : kDisplayPlace);
    ::SetWindowPos(display_.Handle(), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClient(kSkinWidth, clientHeight_);
    ::InvalidateRect(window_, nullptr, FALSE);
}

BitmapButton& MainWindow::Button(MainControlId id) {
    switch (id) {
        case kAutoPlayControl: return autoPlayButton_;
        case kPlayHintControl: return playHintButton_;
        case kCollapseControl: return collapseButton_;
        default: return showHintButton_;
    }
}

const std::string& MainWindow::Text(int line) const {
    return texts_.at(static_cast<std::size_t>(line));
}

bool MainWindow::TakeMessage(MSG& msg) {
    if (window_ == nullptr || accelerators_ == nullptr) {
        return false;
    }
    // The accelerators belong to the main window and its children only.
    if (msg.hwnd != window_ && ::GetAncestor(msg.hwnd, GA_ROOT) != window_) {
        return false;
    }
    return ::TranslateAcceleratorW(window_, accelerators_, &msg) != 0;
}

// --- The window procedure ------------------------------------------------------------------

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(); return 0;
        case WM_COMMAND: OnCommandId(LOWORD(wParam)); return 0;
        case WM_SYSCOMMAND:
            // The minimise command compared exactly, as the system sends it from the box.
            if (wParam == SC_MINIMIZE) {
                companion_.OnMinimized();
            }
            return ::DefWindowProcW(window_, message, wParam, lParam);
        case WM_TIMER:
            if (wParam == kLiveReportTimer && liveReport_) {
                liveReport_->Poll(companion_.Stats(), texts_[0], services_.playState.autoPlay,
                                  companion_.RefusedClicks());
            } else if (wParam == kNoticeTimer) {
                ::KillTimer(window_, kNoticeTimer);
                if (::IsWindowVisible(window_)) {
                    RemoveTrayIcon();
                }
            }
            return 0;
        case kTrayMessage:
            if (wParam != kTrayIconId) {
                return 0;
            }
            switch (LOWORD(lParam)) {
                case WM_RBUTTONDOWN:
                case WM_CONTEXTMENU: ShowTrayMenu(); break;
                case WM_LBUTTONDBLCLK:
                    Restore();
                    ::SetForegroundWindow(window_);
                    break;
                default: break;
            }
            return 0;
        case PostQueue::kRunMessage: posted_->RunQueued(); return 0;
        case kLayoutMessage: WriteLayoutFile(); return 0;
        case kBringToFrontMessage:
            Restore();
            ::SetForegroundWindow(window_);
            return 0;
        case WM_MOVE:
        case WM_SIZE:
        case WM_SHOWWINDOW: LayoutChanged(); break;
        case WM_DPICHANGED: {
            // The system's suggested place first, then the client back to the skin's size.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            AdaptToDpi(HIWORD(wParam));
            return 0;
        }
        case WM_CLOSE:
            RemoveTrayIcon();
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            ::KillTimer(window_, kLiveReportTimer);
            posted_->Detach();
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            const LRESULT result = ::DefWindowProcW(window_, message, wParam, lParam);
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            return result;
        }
        default: break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::OnCommandId(int id) {
    if (id == IDCANCEL) {
        // Escape ends the run as the close box does.
        ::SendMessageW(window_, WM_CLOSE, 0, 0);
        return;
    }
    const std::optional<Command> command = CommandOfId(id);
    if (!command) {
        return;
    }
    // Enter reaches Show Hint only while its button takes presses.
    if (*command == Command::ShowHint && !showHintButton_.IsEnabled()) {
        return;
    }
    companion_.OnCommand(*command);
}

void MainWindow::Paint() {
    BufferDc buffer(window_);
    HDC dc = buffer.Dc();
    const RECT& client = buffer.ClientRect();
    // Beyond the skin's edge stays black.
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    const int sourceTop = expanded_ ? 0 : collapseOffset_;
    skin_.Draw(dc, 0, 0, 0, sourceTop, client.right, client.bottom);

    HGDIOBJ oldFont = ::SelectObject(dc, textFont_);
    ::SetBkMode(dc, TRANSPARENT);
    const auto rects = TextRects(client.right, client.bottom);
    for (std::size_t slot = 0; slot < texts_.size(); ++slot) {
        ::SetTextColor(dc, slot < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT place = ToRect(rects[slot]);
        const std::wstring text = Widen(texts_[slot]);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
                    DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(dc, oldFont);
}

void MainWindow::InvalidateText(int line) {
    RECT client;
    ::GetClientRect(window_, &client);
    const RECT place = ToRect(TextRects(client.right, client.bottom)[static_cast<std::size_t>(line)]);
    ::InvalidateRect(window_, &place, FALSE);
}

// --- The layout and report files ---------------------------------------------------------

void MainWindow::KeepLayoutFile(std::filesystem::path file) {
    layoutFile_ = std::move(file);
    LayoutChanged();
}

void MainWindow::KeepLiveReport(std::filesystem::path file) {
    liveReport_.emplace(std::move(file));
    ::SetTimer(window_, kLiveReportTimer, LiveRunReport::kPollMs, nullptr);
}

void MainWindow::LayoutChanged() {
    // Several changes in one pass of the message loop give one write.
    if (!layoutFile_.empty() && !layoutPending_ && window_ != nullptr) {
        layoutPending_ = ::PostMessageW(window_, kLayoutMessage, 0, 0) != FALSE;
    }
}

void MainWindow::WriteLayoutFile() {
    layoutPending_ = false;
    if (layoutFile_.empty()) {
        return;
    }
    const config::FileWriteResult written = config::WriteFileWhole(layoutFile_, ButtonLayout());
    if (!written.Ok() && !layoutWarned_) {
        layoutWarned_ = true;
        std::fprintf(stderr, "zindle: cannot write the button layout to %s: %s\n",
                     layoutFile_.string().c_str(), written.error.c_str());
    }
}

std::string MainWindow::ButtonLayout() const {
    // The origin is the top-left of the menu bar: the window as its content, frame and
    // caption left out, as the layout is read on every platform.
    RECT client{};
    ::GetClientRect(window_, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window_, &origin);
    MENUBARINFO bar{};
    bar.cbSize = sizeof(bar);
    int menuHeight = 0;
    if (::GetMenuBarInfo(window_, OBJID_MENU, 0, &bar) != FALSE) {
        menuHeight = origin.y - bar.rcBar.top;
        origin.y = bar.rcBar.top;
    }
    const auto line = [](const char* name, int left, int top, int width, int height) {
        return std::string(name) + ' ' + std::to_string(left) + ' ' + std::to_string(top) + ' ' +
               std::to_string(width) + ' ' + std::to_string(height) + '\n';
    };
    std::string layout = "window " + std::to_string(client.right) + ' ' +
                         std::to_string(client.bottom + menuHeight) + '\n';
    const std::pair<const char*, const BitmapButton*> buttons[] = {
        {"show_hint", &showHintButton_},
        {"play_hint", &playHintButton_},
        {"autoplay", &autoPlayButton_},
        {"collapse", &collapseButton_}};
    for (const auto& [name, button] : buttons) {
        RECT place{};
        ::GetWindowRect(button->Handle(), &place);
        layout += line(name, place.left - origin.x, place.top - origin.y, place.right - place.left,
                       place.bottom - place.top);
    }
    for (std::size_t index = 0; index < kMenuBar.size(); ++index) {
        RECT place{};
        if (menuBar_ == nullptr ||
            ::GetMenuItemRect(window_, menuBar_, static_cast<UINT>(index), &place) == FALSE ||
            place.right <= place.left) {
            continue;
        }
        std::string name = "menu_";
        for (const char* c = kMenuBar[index].title; *c != '\0'; ++c) {
            if (*c != '&') {
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            }
        }
        layout += line(name.c_str(), place.left - origin.x, place.top - origin.y,
                       place.right - place.left, place.bottom - place.top);
    }
    return layout;
}

// --- MainWindowPort --------------------------------------------------------------------------

void MainWindow::SetText(int line, const std::string& text) {
    if (line < 0 || line >= static_cast<int>(texts_.size())) {
        return;
    }
    texts_[static_cast<std::size_t>(line)] = text;
    if (window_ != nullptr) {
        InvalidateText(line);
    }
}

void MainWindow::SetAutoPlayLook(bool running) {
    SetLook(autoPlayButton_, running ? kAutoPlayRunningLook : kAutoPlayIdleLook);
    showHintButton_.Enable(!running && expanded_);
    playHintButton_.Enable(!running);
    ::InvalidateRect(window_, nullptr, FALSE);
}

bool MainWindow::IsAutoPlayButtonAt(platform::Point screen) const {
    HWND button = autoPlayButton_.Handle();
    if (button == nullptr || ::IsWindowVisible(button) == FALSE) {
        return false;
    }
    RECT place;
    ::GetWindowRect(button, &place);
    return ::PtInRect(&place, POINT{screen.x, screen.y}) != FALSE;
}

void MainWindow::HideToTray() {
    AddTrayIcon();
    // Without a notification area the window stays minimised rather than vanish.
    if (trayIconShown_) {
        ::ShowWindow(window_, SW_HIDE);
    }
}

void MainWindow::SetDisplayVisible(bool visible) {
    ::ShowWindow(display_.Handle(), visible ? SW_SHOW : SW_HIDE);
    expanded_ = visible;
    collapseOffset_ = PlayCycle::kCollapseOffsetPx;
}

void MainWindow::ShiftButtonsAndBottom(int dy) {
    for (BitmapButton* button :
         {&showHintButton_, &playHintButton_, &autoPlayButton_, &collapseButton_}) {
        button->MoveBy(dy);
    }
    clientHeight_ += dy;
    FitClient(kSkinWidth, clientHeight_);
    ::InvalidateRect(window_, nullptr, FALSE);
    LayoutChanged();
}

void MainWindow::SetShowHintEnabled(bool enabled) { showHintButton_.Enable(enabled); }

void MainWindow::SetCollapseText(const std::string& text) { collapseButton_.SetText(Widen(text)); }

void MainWindow::SetCollapseLook(bool expanded) {
    SetLook(collapseButton_, expanded ? kCollapseLook : kExpandLook);
    ::InvalidateRect(window_, nullptr, FALSE);
}

// --- DisplayPort -----------------------------------------------------------------------------

void MainWindow::SetState(const screen::GameStateString& state) { display_.SetState(state.Text()); }

void MainWindow::SetMoves(const Move& move) { display_.SetMoves(move); }

// --- CompanionView ---------------------------------------------------------------------------

void MainWindow::ShowMessage(const char* title, const std::string& text) {
    ::MessageBoxW(window_, Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void MainWindow::AddTrayIcon() {
    if (trayIconShown_ || window_ == nullptr) {
        return;
    }
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window_;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kTrayMessage;
    icon.hIcon = smallIcon_ != nullptr ? smallIcon_ : mainIcon_;
    std::wcsncpy(icon.szTip, kTrayTip, std::size(icon.szTip) - 1);
    trayIconShown_ = ::Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
}

void MainWindow::RemoveTrayIcon() {
    if (!trayIconShown_ || window_ == nullptr) {
        return;
    }
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window_;
    icon.uID = kTrayIconId;
    ::Shell_NotifyIconW(NIM_DELETE, &icon);
    trayIconShown_ = false;
}

void MainWindow::ShowTrayMenu() {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(window_);
    ::TrackPopupMenu(trayMenu_, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x,
                     cursor.y, 0, window_, nullptr);
    // Lets the menu close when the user clicks elsewhere.
    ::PostMessageW(window_, WM_NULL, 0, 0);
}

void MainWindow::ShowNotice(const char* title, const char* text) {
    // The status line keeps its own text; the notice goes to the log and the tray.
    std::fprintf(stderr, "zindle: %s\n", text);
    const bool iconWasShown = trayIconShown_;
    AddTrayIcon();
    if (!trayIconShown_) {
        return;
    }
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window_;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_INFO;
    icon.dwInfoFlags = NIIF_INFO;
    std::wcsncpy(icon.szInfoTitle, Widen(title).c_str(), std::size(icon.szInfoTitle) - 1);
    std::wcsncpy(icon.szInfo, Widen(text).c_str(), std::size(icon.szInfo) - 1);
    ::Shell_NotifyIconW(NIM_MODIFY, &icon);
    // An icon shown only for the notice goes with it, unless the window went to the tray.
    if (!iconWasShown) {
        ::SetTimer(window_, kNoticeTimer, kNoticeShownMs, nullptr);
    }
}

void MainWindow::OpenUrl(const std::string& url) {
    // Only a web address goes to the shell, and only as a document to open: never a command.
    if (!IsWebAddress(url)) {
        std::fprintf(stderr, "zindle: not a web address, not opened: %s\n", url.c_str());
        return;
    }
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        window_, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        std::fprintf(stderr, "zindle: ShellExecuteW open %s: error %lld\n", url.c_str(),
                     static_cast<long long>(result));
    }
}

bool MainWindow::RunProgramOptions(config::Settings& settings,
                                   const std::filesystem::path& file) {
    return RunProgramOptionsDialog(window_, settings, file);
}

void MainWindow::RunAbout() {
    RunAboutBox(window_, mainIcon_, [this](const std::string& url) { OpenUrl(url); });
}

CoachWindowPort& MainWindow::ShowCoachWindow() {
    if (!coach_) {
        // The export runs on the history's thread; its answer comes back to this one.
        auto exporter = [this](const std::filesystem::path& file,
                               std::function<void(const std::string&)> done) {
            companion_.ExportHistory(file, std::move(done));
        };
        coach_ = std::make_unique<win32::CoachWindow>(window_, companion_.SessionStart(),
                                                      std::move(exporter));
    }
    coach_->Show();
    return *coach_;
}

CoachWindowPort* MainWindow::CoachWindow() { return coach_.get(); }

void MainWindow::ShowCalibrationWindow() {
    if (!calibration_) {
        calibration_ = std::make_unique<CalibrationWindow>(
            window_,
            CalibrationWindow::Services{
                services_.desktop, [this] { return companion_.FindGameWindow(); },
                companion_.CalibrationFolder(),
                [this](const screen::CalibrationLoad& load) {
                    companion_.OnCalibrationInForce(load);
                },
                {window_}, services_.calibrationLayout});
    }
    calibration_->Show();
}

void MainWindow::SetAlwaysOnTop(bool onTop) {
    if (window_ == nullptr) {
        return;
    }
    if (onTop) {
        ::SetForegroundWindow(window_);
    }
    ::SetWindowPos(window_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::PlaySound(const std::filesystem::path& file) {
    // Asynchronous; a file it cannot play plays nothing (no default sound either).
    ::PlaySoundW(file.wstring().c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

void MainWindow::Restore() {
    ::ShowWindow(window_, SW_RESTORE);
    RemoveTrayIcon();
}

void MainWindow::Exit() {
    // Closing a hidden window sends no close request from the user, so Exit closes it.
    RemoveTrayIcon();
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

bool MainWindow::IsControlHeld() const { return (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

std::shared_ptr<ticker::TickerWindowHost> MainWindow::TickerHost() {
    if (!tickerHost_) {
        tickerHost_ = std::make_shared<TickerStripHost>(window_, posted_);
    }
    return tickerHost_;
}

void MainWindow::PumpMessages() {
    // Pauses inside a click run pump this thread; a pause inside a handler the pump itself
    // dispatched must not pump again, or handlers would nest without bound.
    if (pumping_) {
        return;
    }
    pumping_ = true;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (msg.message == WM_QUIT) {
            // The main loop must still see it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (TakeDialogMessage(&msg) || TakeMessage(msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    pumping_ = false;
}

void MainWindow::Post(std::function<void()> task) { posted_->Post(std::move(task)); }

// --- HelpPort --------------------------------------------------------------------------------

#ifdef ZINDLE_HAVE_HELP_LIBRARY
void MainWindow::RequestAFeature() { ::RequestAFeature(); }
void MainWindow::HelpFile() { ::HelpFile(); }
void MainWindow::Forum() { ::Forum(); }
void MainWindow::BugReport(const char* tag, platform::WindowId gameWindow) {
    ::BugReport(tag, gameWindow);
}
#else
// Without the help library: the maker's pages the About box links to; no instructions and no
// bug-report dialog.
void MainWindow::RequestAFeature() { OpenUrl(std::string(about::LinkUrl(about::Link::Contact))); }
void MainWindow::HelpFile() {}
void MainWindow::Forum() { OpenUrl(std::string(about::LinkUrl(about::Link::Website))); }
void MainWindow::BugReport(const char*, platform::WindowId) {}
#endif

}  // namespace app::win32
