#include "app/win32/panels/CalibrationWindow.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/CalibrationWorkflow.h"
#include "app/win32/panels/ControlIds.h"
#include "app/win32/panels/PanelKit.h"
#include "config/FileIo.h"

namespace app::win32 {

namespace {

constexpr const wchar_t* kClassName = L"ZindleCalibrationWindow";
constexpr const wchar_t* kPictureClassName = L"ZindleCalibrationPicture";
constexpr COLORREF kProblemColour = RGB(0xb0, 0x00, 0x00);
constexpr UINT_PTR kCaptureTimerId = 1;
/// Posted to write the layout file once, however many changes came before it was read.
constexpr UINT kWriteLayoutMessage = WM_APP + 1;
// The window's parts at 96 DPI.
constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 380;
constexpr int kMargin = 11;
constexpr int kGap = 7;
constexpr int kLabelWidth = 60;
constexpr int kFieldHeight = 23;
constexpr int kButtonHeight = 25;
constexpr int kMissingHeight = 72;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string OneLine(std::string text) {
    std::string line;
    for (const char c : text) {
        line += c == '\n' ? std::string(" | ") : std::string(1, c);
    }
    return line;
}

/// How a picture's rows lie in memory: bottom-up BGR rows of `stride` bytes, as a DIB.
BITMAPINFO PictureInfo(const platform::Image24& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool Drawable(const platform::Image24& picture) {
    return picture.width > 0 && picture.height > 0 && picture.stride >= picture.width * 3 &&
           picture.bits.size() >=
               static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(picture.height);
}

}  // namespace

struct CalibrationWindow::State {
    State(HWND ownerWindow, Services given)
        : owner(ownerWindow),
          services(std::move(given)),
          workflow(services.desktop, services.folder, services.inForce) {}

    static LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Make();
    void SetLook();
    void Layout();
    CalibrationForm Form() const;
    /// Everything the workflow says: status, instruction, asked state, missing list, Restore.
    void ShowWorkflow();
    void OnCapture();
    void OnCaptureTick();
    void FinishCapture();
    void ShowAgain();
    void ShowPicture(const platform::Image24& picture);
    void PaintPicture(HDC dc) const;
    void ClickPictureAt(POINT shown);
    void OnReset();
    std::string LayoutText() const;
    void ScheduleLayout();
    void WriteLayout();

    HWND owner;
    Services services;
    CalibrationWorkflow workflow;

    HWND window = nullptr;
    int dpi = 96;
    panel::Fonts fonts;
    HWND instruction = nullptr;
    HWND showsLabel = nullptr;
    HWND shows = nullptr;
    HWND tokensLabel = nullptr;
    HWND tokens = nullptr;
    HWND betLabel = nullptr;
    HWND bet = nullptr;
    HWND cardsLabel = nullptr;
    HWND cards = nullptr;
    HWND capture = nullptr;
    HWND undo = nullptr;
    HWND picture = nullptr;
    HWND status = nullptr;
    HWND missingLabel = nullptr;
    HWND missing = nullptr;
    HWND save = nullptr;
    HWND reset = nullptr;
    HWND restore = nullptr;
    HWND close = nullptr;
    HWND tips = nullptr;

    /// The picture shown and the scale it is shown at (1 or less).
    std::optional<platform::Image24> shown;
    double scale = 1.0;
    /// The state asked for as last shown: the list follows it when it moves on.
    int shownAsked = -1;
    bool problemShown = false;
    /// The windows hidden for the capture in progress.
    std::vector<HWND> hidden;
    bool layoutPending = false;
};

LRESULT CALLBACK CalibrationWindow::State::PictureProcedure(HWND window, UINT message,
                                                            WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<State*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT painted = 0;
    if (state != nullptr &&
        panel::HandlePaint(
            window, message, wParam, [state](HDC dc) { state->PaintPicture(dc); }, painted)) {
        return painted;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            if (state != nullptr) {
                state->ClickPictureAt(
                    {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            }
            return 0;
        case WM_SETCURSOR:
            // A cross where a click picks the box's corner.
            if (state != nullptr && state->workflow.StateName() == "corner") {
                ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS)));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CalibrationWindow::State::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == kCalibrationShowsId && code == CBN_SELCHANGE) {
                ScheduleLayout();
                return 0;
            }
            if (code != BN_CLICKED) {
                break;
            }
            switch (id) {
                case kCalibrationCaptureId:
                    OnCapture();
                    return 0;
                case kCalibrationUndoId:
                    workflow.Undo();
                    ShowWorkflow();
                    return 0;
                case kCalibrationSaveId:
                    workflow.Save();
                    ShowWorkflow();
                    return 0;
                case kCalibrationResetId:
                    OnReset();
                    return 0;
                case kCalibrationRestoreId:
                    workflow.RestorePrevious();
                    ShowWorkflow();
                    return 0;
                case kCalibrationCloseId:
                case IDCANCEL:
                    ::ShowWindow(window, SW_HIDE);
                    return 0;
                default:
                    break;
            }
            break;
        }
        case WM_CLOSE:
            // Closed, the window only hides: the captures made so far wait for the return.
            ::ShowWindow(window, SW_HIDE);
            return 0;
        case WM_TIMER:
            if (wParam == kCaptureTimerId) {
                ::KillTimer(window, kCaptureTimerId);
                OnCaptureTick();
                return 0;
            }
            break;
        case WM_SHOWWINDOW:
        case WM_MOVE:
        case WM_SIZE:
            ScheduleLayout();
            break;
        case kWriteLayoutMessage:
            WriteLayout();
            return 0;
        case WM_DPICHANGED: {
            dpi = HIWORD(wParam);
            SetLook();
            Layout();
            // The picture's box has a new size: the scale (and the corner click) follow it.
            if (shown) {
                ShowPicture(*shown);
            }
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == status && problemShown) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, kProblemColour);
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void CalibrationWindow::State::Make() {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&common);
    panel::RegisterPanelClass(kClassName, &panel::PanelProcedure<State>,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    panel::RegisterPanelClass(kPictureClassName, &State::PictureProcedure, nullptr);
    window = ::CreateWindowExW(kExStyle, kClassName, panel::Widen(kTitle).c_str(), kStyle,
                               CW_USEDEFAULT, CW_USEDEFAULT, 640, 800, owner, nullptr,
                               ::GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return;
    }
    dpi = panel::WindowDpi(window);
    fonts.Make(dpi);
    const HFONT ui = fonts.Ui();
    const DWORD text = SS_LEFT;
    instruction = panel::MakeControl(window, L"STATIC", L"", text | SS_NOPREFIX,
                                     kCalibrationInstructionId, ui);
    showsLabel =
        panel::MakeControl(window, L"STATIC", L"&Shows:", text, kCalibrationShowsLabelId, ui);
    shows = panel::MakeControl(window, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               kCalibrationShowsId, ui);
    for (const CalibrationStep& step : kCalibrationSteps) {
        ::SendMessageW(shows, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(panel::Widen(step.entry).c_str()));
    }
    const auto field = [&](const wchar_t* label, int labelId, int id, const wchar_t* cue,
                           HWND& labelControl, HWND& edit) {
        labelControl = panel::MakeControl(window, L"STATIC", label, text, labelId, ui);
        edit = panel::MakeControl(window, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, id, ui,
                                  WS_EX_CLIENTEDGE);
        ::SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(cue));
    };
    field(L"&Tokens:", kCalibrationTokensLabelId, kCalibrationTokensId,
          L"e.g. 1090 (empty when none is shown)", tokensLabel, tokens);
    field(L"&Bet:", kCalibrationBetLabelId, kCalibrationBetId,
          L"1, 2 or 3 (empty when none is shown)", betLabel, bet);
    field(L"C&ards:", kCalibrationCardsLabelId, kCalibrationCardsId,
          L"e.g. QC 10D 6H* QS W  (* held, W wild card)", cardsLabel, cards);
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    capture = panel::MakeControl(window, L"BUTTON", L"&Capture", button, kCalibrationCaptureId, ui);
    undo = panel::MakeControl(window, L"BUTTON", L"&Undo last", button, kCalibrationUndoId, ui);
    picture = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, kPictureClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCalibrationPictureId)),
        ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    status =
        panel::MakeControl(window, L"STATIC", L"", text | SS_NOPREFIX, kCalibrationStatusId, ui);
    missingLabel = panel::MakeControl(window, L"STATIC", L"Not seen yet:", text,
                                      kCalibrationMissingLabelId, ui);
    missing = panel::MakeControl(
        window, L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        kCalibrationMissingId, ui, WS_EX_CLIENTEDGE);
    save = panel::MakeControl(window, L"BUTTON", L"Sa&ve", button, kCalibrationSaveId, ui);
    reset = panel::MakeControl(window, L"BUTTON", L"&Reset to the built-ins", button,
                               kCalibrationResetId, ui);
    restore = panel::MakeControl(window, L"BUTTON", L"Restore the &previous calibration", button,
                                 kCalibrationRestoreId, ui);
    close = panel::MakeControl(window, L"BUTTON", L"Close", button, kCalibrationCloseId, ui);

    tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (tips != nullptr) {
        static wchar_t restoreTip[] =
            L"Puts back the calibration as it was before the last save or reset";
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(restore);
        tool.lpszText = restoreTip;
        ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    ::SendMessageW(shows, CB_SETCURSEL, 0, 0);
    panel::AddDialogWindow(window);
    Layout();
    // Beside the owner when there is room, else over it; always on the work area.
    RECT frame;
    ::GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT around{};
    int left = work.left + (work.right - work.left - width) / 2;
    int top = work.top + (work.bottom - work.top - height) / 2;
    if (owner != nullptr && ::GetWindowRect(owner, &around)) {
        left = around.right + width <= work.right ? around.right : around.left - width;
        top = around.top;
    }
    left = std::clamp<int>(left, work.left, std::max<int>(work.left, work.right - width));
    top = std::clamp<int>(top, work.top, std::max<int>(work.top, work.bottom - height));
    ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWorkflow();
}

void CalibrationWindow::State::SetLook() {
    fonts.Make(dpi);
    for (const HWND control :
         {instruction, showsLabel, shows, tokensLabel, tokens, betLabel, bet, cardsLabel, cards,
          capture, undo, status, missingLabel, missing, save, reset, restore, close}) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Ui()), TRUE);
    }
}

void CalibrationWindow::State::Layout() {
    if (window == nullptr) {
        return;
    }
    const auto px = [this](int pixels) { return panel::Scaled(pixels, dpi); };
    const int margin = px(kMargin);
    const int gap = px(kGap);
    const int line = fonts.LineHeight();
    const int width = px(kPictureWidth) + 2 * ::GetSystemMetrics(SM_CXEDGE);
    int y = margin;
    const auto place = [&](HWND control, int x, int top, int w, int h) {
        ::SetWindowPos(control, nullptr, x, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Room for the longest instruction and three lines of status up front, so no text is ever
    // laid over the picture.
    int instructionHeight = 2 * line;
    for (const CalibrationStep& step : kCalibrationSteps) {
        instructionHeight =
            std::max(instructionHeight,
                     panel::WrappedHeight(window, fonts.Ui(), panel::Widen(step.ask), width));
    }
    instructionHeight =
        std::max(instructionHeight,
                 panel::WrappedHeight(window, fonts.Ui(),
                                      panel::Widen(CalibrationWorkflow::kMoreAsk), width));
    place(instruction, margin, y, width, instructionHeight);
    y += instructionHeight + gap;

    const int fieldHeight = std::max(px(kFieldHeight), line + px(6));
    const int labelWidth = px(kLabelWidth);
    const std::pair<HWND, HWND> rows[] = {
        {showsLabel, shows}, {tokensLabel, tokens}, {betLabel, bet}, {cardsLabel, cards}};
    for (const auto& [label, control] : rows) {
        place(label, margin, y + (fieldHeight - line) / 2, labelWidth, line);
        // A drop-down list's height is its open list's.
        place(control, margin + labelWidth, y, width - labelWidth,
              control == shows ? fieldHeight + 6 * line : fieldHeight);
        y += fieldHeight + px(4);
    }
    y += gap - px(4);

    const int buttonHeight = std::max(px(kButtonHeight), line + px(8));
    const auto buttonWidth = [&](HWND button) {
        return std::max(
            px(75), panel::TextWidth(window, fonts.Ui(), panel::Widen(panel::ControlText(button))) +
                        px(20));
    };
    int x = margin;
    for (const HWND button : {capture, undo}) {
        place(button, x, y, buttonWidth(button), buttonHeight);
        x += buttonWidth(button) + px(6);
    }
    y += buttonHeight + gap;

    place(picture, margin, y, width, px(kPictureHeight) + 2 * ::GetSystemMetrics(SM_CYEDGE));
    y += px(kPictureHeight) + 2 * ::GetSystemMetrics(SM_CYEDGE) + gap;
    place(status, margin, y, width, 3 * line);
    y += 3 * line + gap / 2;
    place(missingLabel, margin, y, width, line);
    y += line + px(2);
    place(missing, margin, y, width, px(kMissingHeight));
    y += px(kMissingHeight) + gap;
    x = margin;
    for (const HWND button : {save, reset, restore}) {
        place(button, x, y, buttonWidth(button), buttonHeight);
        x += buttonWidth(button) + px(6);
    }
    place(close, margin + width - buttonWidth(close), y, buttonWidth(close), buttonHeight);
    y += buttonHeight + margin;

    RECT frame{0, 0, width + 2 * margin, y};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

CalibrationForm CalibrationWindow::State::Form() const {
    CalibrationForm form;
    const LRESULT chosen = ::SendMessageW(shows, CB_GETCURSEL, 0, 0);
    form.step = chosen == CB_ERR ? 0 : static_cast<int>(chosen);
    form.tokens = Trimmed(panel::ControlText(tokens));
    form.bet = Trimmed(panel::ControlText(bet));
    form.cards = Trimmed(panel::ControlText(cards));
    return form;
}

void CalibrationWindow::State::ShowWorkflow() {
    if (window == nullptr) {
        return;
    }
    const CalibrationWorkflow::Status& now = workflow.CurrentStatus();
    problemShown = now.problem;
    panel::SetControlText(status, now.text);
    ::InvalidateRect(status, nullptr, TRUE);
    // The list moves on with the state asked for, and is left alone otherwise: the player may
    // have chosen another one.
    if (workflow.Asked() != shownAsked) {
        shownAsked = workflow.Asked();
        if (shownAsked < static_cast<int>(kCalibrationSteps.size())) {
            ::SendMessageW(shows, CB_SETCURSEL, static_cast<WPARAM>(shownAsked), 0);
        }
    }
    panel::SetControlText(instruction, workflow.Instruction());
    panel::SetControlText(missing, workflow.MissingText());
    ::EnableWindow(restore, workflow.CanRestore());
    ::InvalidateRect(picture, nullptr, FALSE);
    ScheduleLayout();
}

void CalibrationWindow::State::OnCapture() {
    const platform::WindowId game =
        services.gameWindow ? services.gameWindow() : platform::kNoWindow;
    if (!workflow.BeginCapture(Form(), game)) {
        ShowWorkflow();
        return;
    }
    // The companion's own windows must not cover the game in the picture.
    if (workflow.GameCovered()) {
        const platform::Rect& outer = workflow.CaptureRect();
        // The capture's rectangle is taken inclusive.
        const RECT gameRect{outer.left, outer.top, outer.right + 1, outer.bottom + 1};
        std::vector<HWND> own = services.ownWindows;
        own.push_back(window);
        for (const HWND candidate : own) {
            RECT frame;
            RECT overlap;
            if (candidate != nullptr && ::IsWindowVisible(candidate) &&
                ::GetWindowRect(candidate, &frame) &&
                ::IntersectRect(&overlap, &frame, &gameRect)) {
                ::ShowWindow(candidate, SW_HIDE);
                hidden.push_back(candidate);
            }
        }
    }
    workflow.SetOwnWindowsHidden(!hidden.empty());
    ShowWorkflow();
    ::SetTimer(window, kCaptureTimerId,
               hidden.empty() ? USER_TIMER_MINIMUM
                              : static_cast<UINT>(CalibrationWorkflow::kCaptureGrabIntervalMs),
               nullptr);
}

void CalibrationWindow::State::OnCaptureTick() {
    if (workflow.OnGrab() == CalibrationWorkflow::Grab::Again) {
        ::SetTimer(window, kCaptureTimerId,
                   static_cast<UINT>(CalibrationWorkflow::kCaptureGrabIntervalMs), nullptr);
        return;
    }
    FinishCapture();
}

void CalibrationWindow::State::ShowAgain() {
    for (const HWND hiddenWindow : hidden) {
        if (::IsWindow(hiddenWindow)) {
            ::ShowWindow(hiddenWindow, SW_SHOWNA);
        }
    }
    hidden.clear();
}

void CalibrationWindow::State::FinishCapture() {
    ShowAgain();
    if (::IsWindowVisible(window)) {
        ::SetForegroundWindow(window);
    }
    if (const std::optional<platform::Image24> taken = workflow.FinishCapture(Form())) {
        ShowPicture(*taken);
    }
    ShowWorkflow();
}

void CalibrationWindow::State::ShowPicture(const platform::Image24& taken) {
    if (!Drawable(taken)) {
        return;
    }
    shown = taken;
    RECT box{};
    ::GetClientRect(picture, &box);
    const double boxWidth = std::max<LONG>(1, box.right);
    const double boxHeight = std::max<LONG>(1, box.bottom);
    scale = std::min({1.0, boxWidth / taken.width, boxHeight / taken.height});
    ::InvalidateRect(picture, nullptr, FALSE);
    ScheduleLayout();
}

void CalibrationWindow::State::PaintPicture(HDC dc) const {
    RECT box{};
    ::GetClientRect(picture, &box);
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!shown) {
        return;
    }
    const BITMAPINFO info = PictureInfo(*shown);
    const int width = static_cast<int>(shown->width * scale);
    const int height = static_cast<int>(shown->height * scale);
    const int oldMode = ::SetStretchBltMode(dc, scale < 1.0 ? HALFTONE : COLORONCOLOR);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, 0, 0, width, height, 0, 0, shown->width, shown->height, shown->bits.data(),
                    &info, DIB_RGB_COLORS, SRCCOPY);
    ::SetStretchBltMode(dc, oldMode);
}

void CalibrationWindow::State::ClickPictureAt(POINT at) {
    workflow.ClickCorner(
        platform::Point{static_cast<int>(at.x / scale), static_cast<int>(at.y / scale)}, Form());
    ShowWorkflow();
}

void CalibrationWindow::State::OnReset() {
    const std::wstring question = panel::Widen(workflow.ResetQuestion());
    if (::MessageBoxW(window, question.c_str(), panel::Widen(kTitle).c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    workflow.Reset();
    ShowWorkflow();
}

std::string CalibrationWindow::State::LayoutText() const {
    RECT client{};
    ::GetClientRect(window, &client);
    // The picture's own area (inside its border), in the window's client coordinates.
    RECT area{};
    ::GetClientRect(picture, &area);
    ::MapWindowPoints(picture, window, reinterpret_cast<POINT*>(&area), 2);
    std::string layout =
        "window " + std::to_string(client.right) + ' ' + std::to_string(client.bottom) + '\n';
    layout += "picture " + std::to_string(area.left) + ' ' + std::to_string(area.top) + ' ' +
              std::to_string(area.right - area.left) + ' ' +
              std::to_string(area.bottom - area.top) + ' ' +
              std::to_string(static_cast<int>(scale * 1000 + 0.5)) + '\n';
    layout += "captures " + std::to_string(workflow.Session().Count()) + '\n';
    layout += "asked " + std::to_string(workflow.Asked()) + '\n';
    layout += "state " + workflow.StateName() + '\n';
    layout += "status " + OneLine(panel::ControlText(status)) + '\n';
    return layout;
}

void CalibrationWindow::State::ScheduleLayout() {
    if (services.layoutFile.empty() || layoutPending || window == nullptr) {
        return;
    }
    layoutPending = ::PostMessageW(window, kWriteLayoutMessage, 0, 0) != FALSE;
}

void CalibrationWindow::State::WriteLayout() {
    layoutPending = false;
    const config::FileWriteResult written =
        config::WriteFileWhole(services.layoutFile, LayoutText());
    if (!written.Ok()) {
        std::fprintf(stderr, "zindle: cannot write the calibration layout to %s: %s\n",
                     services.layoutFile.string().c_str(), written.error.c_str());
    }
}

CalibrationWindow::CalibrationWindow(HWND owner, Services services)
    : state_(new State(owner, std::move(services))) {}

CalibrationWindow::~CalibrationWindow() {
    // A capture cut short by closing must not leave the companion's windows hidden.
    state_->ShowAgain();
    if (state_->window != nullptr) {
        ::KillTimer(state_->window, kCaptureTimerId);
        if (state_->picture != nullptr) {
            ::SetWindowLongPtrW(state_->picture, GWLP_USERDATA, 0);
        }
        panel::DestroyPanel(state_->window);
    }
    delete state_;
}

void CalibrationWindow::Show() {
    if (state_->window == nullptr || !::IsWindow(state_->window)) {
        state_->window = nullptr;
        state_->Make();
        if (state_->window == nullptr) {
            return;
        }
    }
    panel::ShowAndRaise(state_->window);
    state_->ScheduleLayout();
}

HWND CalibrationWindow::Handle() const { return state_->window; }

}  // namespace app::win32
