#include "app/win32/panels/CoachWindow.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commdlg.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/CoachReport.h"
#include "app/win32/panels/CoachChart.h"
#include "app/win32/panels/ControlIds.h"
#include "app/win32/panels/PanelKit.h"

namespace app::win32 {

namespace {

constexpr const wchar_t* kClassName = L"ZindleCoachWindow";
constexpr COLORREF kProblemColour = RGB(0xa0, 0x00, 0x00);
// The window's size and parts at 96 DPI.
constexpr int kWidth = 600;
constexpr int kHeight = 640;
constexpr int kMinWidth = 460;
constexpr int kMinHeight = 520;
constexpr int kMargin = 11;
constexpr int kGap = 6;
constexpr int kDifferingHeight = 140;
constexpr int kMinChartHeight = 200;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 25;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

}  // namespace

struct CoachWindow::State {
    State(HWND ownerWindow, std::int64_t sessionStart, Exporter exportTo)
        : owner(ownerWindow), exporter(std::move(exportTo)), report(sessionStart) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Make();
    void SetLook();
    void Layout();
    void ShowTexts();
    void ShowDiffering();
    void ShowProblem();
    void OnExport();

    HWND owner;
    Exporter exporter;
    CoachReport report;
    std::string problem;
    std::string returns;
    /// Tells an export finished after the window went that there is no window to tell.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    HWND window = nullptr;
    int dpi = 96;
    panel::Fonts fonts;
    HWND problemLine = nullptr;
    HWND returnsLine = nullptr;
    HWND sessionLine = nullptr;
    HWND allTimeLine = nullptr;
    HWND differingLabel = nullptr;
    HWND differing = nullptr;
    std::unique_ptr<CoachChart> chart;
    HWND exportButton = nullptr;
};

LRESULT CoachWindow::State::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kCoachExportId && HIWORD(wParam) == BN_CLICKED) {
                OnExport();
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                ::ShowWindow(window, SW_HIDE);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closed, the window only hides: what it shows stays up to date for its return.
            ::ShowWindow(window, SW_HIDE);
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            RECT frame{0, 0, panel::Scaled(kMinWidth, dpi), panel::Scaled(kMinHeight, dpi)};
            ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
            limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
            return 0;
        }
        case WM_DPICHANGED: {
            dpi = HIWORD(wParam);
            SetLook();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == problemLine) {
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

void CoachWindow::State::Make() {
    panel::RegisterPanelClass(kClassName, &panel::PanelProcedure<State>,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    window = ::CreateWindowExW(kExStyle, kClassName, panel::Widen(kTitle).c_str(), kStyle,
                               CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight, owner, nullptr,
                               ::GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return;
    }
    dpi = panel::WindowDpi(window);
    fonts.Make(dpi);
    const DWORD text = SS_LEFT | SS_NOPREFIX;
    problemLine = panel::MakeControl(window, L"STATIC", L"", text, kCoachProblemId, fonts.Ui());
    returnsLine = panel::MakeControl(window, L"STATIC", L"", text, kCoachReturnsId, fonts.Ui());
    sessionLine = panel::MakeControl(window, L"STATIC", L"", text, kCoachSessionId, fonts.Ui());
    allTimeLine = panel::MakeControl(window, L"STATIC", L"", text, kCoachAllTimeId, fonts.Ui());
    differingLabel = panel::MakeControl(
        window, L"STATIC", L"Last hands held otherwise (yours, then the fifteen rules'; [held]):",
        text, kCoachDifferingLabelId, fonts.Ui());
    differing = panel::MakeControl(
        window, L"EDIT", L"",
        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
        kCoachDifferingId, fonts.Fixed(), WS_EX_CLIENTEDGE);
    chart = std::make_unique<CoachChart>(window, kCoachChartId, report);
    chart->SetLook(fonts.Ui(), dpi);
    exportButton = panel::MakeControl(window, L"BUTTON", L"Export CSV...",
                                      WS_TABSTOP | BS_PUSHBUTTON, kCoachExportId, fonts.Ui());

    // The size for this DPI, centred over the owner when there is one.
    RECT frame{0, 0, panel::Scaled(kWidth, dpi), panel::Scaled(kHeight, dpi)};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT around{};
    if (owner == nullptr || !::GetWindowRect(owner, &around)) {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    }
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = std::clamp<int>((around.left + around.right - width) / 2, work.left,
                                     std::max<int>(work.left, work.right - width));
    const int top = std::clamp<int>((around.top + around.bottom - height) / 2, work.top,
                                    std::max<int>(work.top, work.bottom - height));
    ::SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    panel::AddDialogWindow(window);

    ShowProblem();
    panel::SetControlText(returnsLine, CoachReport::GameReturnsLine(returns));
    ShowTexts();
    ShowDiffering();
    Layout();
}

void CoachWindow::State::SetLook() {
    fonts.Make(dpi);
    for (const HWND control :
         {problemLine, returnsLine, sessionLine, allTimeLine, differingLabel, exportButton}) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Ui()), TRUE);
    }
    ::SendMessageW(differing, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Fixed()), TRUE);
    chart->SetLook(fonts.Ui(), dpi);
}

void CoachWindow::State::Layout() {
    if (window == nullptr || chart == nullptr) {
        return;
    }
    RECT client;
    ::GetClientRect(window, &client);
    const int margin = panel::Scaled(kMargin, dpi);
    const int gap = panel::Scaled(kGap, dpi);
    const int width = std::max<int>(1, client.right - 2 * margin);
    int y = margin;
    HDWP moves = ::BeginDeferWindowPos(8);
    const auto place = [&](HWND control, int x, int top, int w, int h) {
        if (moves != nullptr) {
            moves = ::DeferWindowPos(moves, control, nullptr, x, top, w, h,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    // Each wrapped line gets the height its text takes at this width.
    const auto line = [&](HWND control) {
        const int height = panel::WrappedHeight(window, fonts.Ui(),
                                                panel::Widen(panel::ControlText(control)), width);
        place(control, margin, y, width, height);
        y += height + gap;
    };
    if (!problem.empty()) {
        line(problemLine);
    }
    line(returnsLine);
    line(sessionLine);
    line(allTimeLine);
    place(differingLabel, margin, y, width, fonts.LineHeight());
    y += fonts.LineHeight() + gap / 2;
    place(differing, margin, y, width, panel::Scaled(kDifferingHeight, dpi));
    y += panel::Scaled(kDifferingHeight, dpi) + gap;
    const int buttonHeight = panel::Scaled(kButtonHeight, dpi);
    const int buttonTop = std::max<int>(client.bottom - margin - buttonHeight,
                                        y + panel::Scaled(kMinChartHeight, dpi) + gap);
    place(chart->Handle(), margin, y, width, buttonTop - gap - y);
    const int buttonWidth = panel::Scaled(kButtonWidth, dpi);
    place(exportButton, margin + width - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    if (moves != nullptr) {
        ::EndDeferWindowPos(moves);
    }
    chart->Refresh();
}

void CoachWindow::State::ShowTexts() {
    if (window == nullptr) {
        return;
    }
    panel::SetControlText(sessionLine, report.SessionLine());
    panel::SetControlText(allTimeLine, report.AllTimeLine());
}

void CoachWindow::State::ShowDiffering() {
    if (window != nullptr) {
        panel::SetControlText(differing, report.DifferingText());
    }
}

void CoachWindow::State::ShowProblem() {
    if (window == nullptr) {
        return;
    }
    panel::SetControlText(problemLine, problem);
    ::ShowWindow(problemLine, problem.empty() ? SW_HIDE : SW_SHOWNA);
}

void CoachWindow::State::OnExport() {
    wchar_t file[MAX_PATH] = L"hands.csv";
    OPENFILENAMEW ask{};
    ask.lStructSize = sizeof ask;
    ask.hwndOwner = window;
    ask.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files (*)\0*.*\0";
    ask.lpstrFile = file;
    ask.nMaxFile = MAX_PATH;
    ask.lpstrTitle = L"Export the hand history";
    ask.lpstrDefExt = L"csv";
    ask.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!::GetSaveFileNameW(&ask) || exporter == nullptr) {
        return;
    }
    const std::weak_ptr<bool> stillThere = alive;
    const HWND shownOver = window;
    exporter(std::filesystem::path(file), [stillThere, shownOver](const std::string& error) {
        if (!error.empty() && !stillThere.expired()) {
            ::MessageBoxW(shownOver, panel::Widen(error).c_str(), panel::Widen(kTitle).c_str(),
                          MB_OK | MB_ICONWARNING);
        }
    });
}

CoachWindow::CoachWindow(HWND owner, std::int64_t sessionStart, Exporter exporter)
    : state_(new State(owner, sessionStart, std::move(exporter))) {}

CoachWindow::~CoachWindow() {
    if (state_->window != nullptr) {
        panel::DestroyPanel(state_->window);
    }
    delete state_;
}

void CoachWindow::Show() {
    if (state_->window == nullptr || !::IsWindow(state_->window)) {
        state_->window = nullptr;
        state_->Make();
        if (state_->window == nullptr) {
            return;
        }
    }
    panel::ShowAndRaise(state_->window);
}

bool CoachWindow::IsOpen() const {
    return state_->window != nullptr && ::IsWindowVisible(state_->window);
}

HWND CoachWindow::Handle() const { return state_->window; }

void CoachWindow::SetHands(const std::vector<coach::HandRecord>& hands) {
    state_->report.SetHands(hands);
    state_->ShowTexts();
    state_->ShowDiffering();
    state_->Layout();
}

void CoachWindow::AddHand(const coach::HandRecord& hand) {
    // However the points changed, the chart draws them all again from the report: at most
    // kMaxChartPoints a series.
    state_->report.AddHand(hand);
    state_->ShowTexts();
    // The list of differing hands changes only with a differing hand.
    if (hand.Differs()) {
        state_->ShowDiffering();
    }
    state_->Layout();
}

void CoachWindow::SetProblem(const std::string& problem) {
    state_->problem = problem;
    state_->ShowProblem();
    state_->Layout();
}

void CoachWindow::SetGameReturns(const std::string& returns) {
    state_->returns = returns;
    if (state_->window != nullptr) {
        panel::SetControlText(state_->returnsLine, CoachReport::GameReturnsLine(returns));
        state_->Layout();
    }
}

}  // namespace app::win32
