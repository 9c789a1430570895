#include "app/win32/Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>

#include <optional>
#include <string>

#include "app/AboutBox.h"
#include "app/ProgramOptions.h"
#include "app/win32/DialogTemplate.h"
#include "app/win32/WideText.h"
#include "config/SettingsTable.h"
#include "platform/win32/Win32Desktop.h"

namespace app::win32 {

namespace {

using config::Settings;

// --- Shared helpers --------------------------------------------------------------------------

std::string WindowText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int read = ::GetWindowTextW(control, text.data(), length + 1);
    return platform::win32::ToUtf8(text.data(), static_cast<std::size_t>(read > 0 ? read : 0));
}

unsigned DialogDpi(HWND dialog) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"),
                                                 "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(dialog) : 0;
    return dpi != 0 ? dpi : 96;
}

/// The dialog's state while it runs: handed through the init message, kept in the user data.
template <typename State>
State* StateOf(HWND dialog, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    return reinterpret_cast<State*>(::GetWindowLongPtrW(dialog, DWLP_USER));
}

// --- Program options -------------------------------------------------------------------------

enum OptionControl : int {
    kAlwaysOnTop = 1001,
    kAlwaysHint,
    kMinimizeToTray,
    kAlwaysPlayAgain,
    kPlayTime,
    kPlaySound,
    kSoundFile,
    kPlay,
    kBrowse,
    kSpeedGroup,
    kSpeed,
    kBetPerLine,
    kBet,
    kBetMax,
    kHoldStrategy,
    kDefault,
    kError,
};

constexpr int kPlayIconResource = 133;
constexpr int kBrowseIconResource = 134;
constexpr short kOptionsWidth = 214;
constexpr short kOptionsHeight = 214;
/// Dialog units added below the buttons to show why a save failed.
constexpr short kErrorAreaHeight = 26;

struct OptionsState {
    ProgramOptions options;
    HICON playIcon = nullptr;
    HICON browseIcon = nullptr;
    bool errorShown = false;
};

DialogTemplate OptionsTemplate() {
    DialogTemplate t(Widen(ProgramOptions::kTitle), kOptionsWidth, kOptionsHeight);
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    constexpr DWORD kGroup = BS_GROUPBOX;
    using T = DialogTemplate;
    t.Add(T::kButton, -1, L"General", kGroup, 7, 7, 83, 43);
    t.Add(T::kButton, kAlwaysOnTop, L"Always on top", kCheck | WS_GROUP, 13, 16, 66, 10);
    t.Add(T::kButton, kAlwaysHint, L"Always hint", kCheck, 13, 27, 66, 10);
    t.Add(T::kButton, kMinimizeToTray, L"Minimize to tray", kCheck, 13, 38, 71, 8);

    t.Add(T::kButton, -1, L"Auto play", kGroup, 93, 7, 112, 43);
    t.Add(T::kButton, kAlwaysPlayAgain, L"Always play again", kCheck, 99, 18, 79, 10);
    t.Add(T::kStatic, -1, L"Play Time", SS_LEFT, 100, 33, 33, 10);
    t.Add(T::kComboBox, kPlayTime, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 139, 31,
          57, 100);

    t.Add(T::kButton, -1, L"Sound", kGroup, 7, 52, 198, 39);
    t.Add(T::kButton, kPlaySound, L"Play sound on startup", kCheck, 18, 61, 88, 10);
    t.Add(T::kEdit, kSoundFile, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 17, 74, 138, 12);
    t.Add(T::kButton, kPlay, L"Play", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 162, 74, 15, 13);
    t.Add(T::kButton, kBrowse, L"Browse", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 182, 74, 15, 13);

    t.Add(T::kButton, kSpeedGroup, L"Play Speed", kGroup, 7, 95, 198, 28);
    t.Add(TRACKBAR_CLASSW, kSpeed, L"", TBS_HORZ | TBS_BOTH | TBS_AUTOTICKS | WS_TABSTOP, 37,
          104, 140, 14);
    t.Add(T::kStatic, -1, L"fast", SS_LEFT, 21, 108, 14, 8);
    t.Add(T::kStatic, -1, L"slow", SS_LEFT, 177, 108, 14, 8);

    t.Add(T::kButton, -1, L"Autoplay", kGroup, 7, 128, 198, 31);
    t.Add(T::kButton, kBetPerLine, L"Bet Per Line", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
          16, 140, 55, 10);
    t.Add(T::kComboBox, kBet, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 74,
          139, 48, 100);
    t.Add(T::kButton, kBetMax, L"Bet Max", BS_AUTORADIOBUTTON, 148, 140, 42, 10);

    t.Add(T::kButton, -1, L"Hold strategy (hint and AutoPlay)", kGroup, 7, 162, 198, 26);
    t.Add(T::kStatic, -1, L"Hold", SS_LEFT, 16, 173, 20, 10);
    t.Add(T::kComboBox, kHoldStrategy, L"",
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 40, 171, 120, 100);

    t.Add(T::kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 23, 193, 50, 14);
    t.Add(T::kButton, kDefault, L"Default", BS_PUSHBUTTON | WS_TABSTOP, 83, 193, 50, 14);
    t.Add(T::kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 143, 193, 50, 14);
    t.Add(T::kStatic, kError, L"", SS_LEFT, 7, kOptionsHeight, kOptionsWidth - 14,
          kErrorAreaHeight - 4);
    return t;
}

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Check(HWND dialog, int id, bool checked) {
    ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

int Selection(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

/// Selects `index`, or nothing when the index is outside the list.
void Select(HWND dialog, int id, int index) {
    const auto count = static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
    ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL,
                          static_cast<WPARAM>(index >= 0 && index < count ? index : -1), 0);
}

void ShowSpeedCaption(HWND dialog, int playSpeed) {
    ::SetDlgItemTextW(dialog, kSpeedGroup, Widen(ProgramOptions::SpeedCaption(playSpeed)).c_str());
}

/// The enabled states and the values the rules change.
void ShowRules(HWND dialog, const ProgramOptions& options) {
    const Settings& values = options.Values();
    Check(dialog, kAlwaysPlayAgain, values.AlwaysPlayAgain);
    Select(dialog, kPlayTime, values.PlayTime);
    ::EnableWindow(::GetDlgItem(dialog, kPlayTime), options.PlayTimeEnabled());
    const bool sound = options.SoundControlsEnabled();
    for (const int id : {kSoundFile, kPlay, kBrowse}) {
        ::EnableWindow(::GetDlgItem(dialog, id), sound);
    }
    ShowSpeedCaption(dialog, values.PlaySpeed);
}

void ShowValues(HWND dialog, const ProgramOptions& options) {
    const Settings& values = options.Values();
    Check(dialog, kAlwaysHint, values.AlwaysHint);
    Check(dialog, kMinimizeToTray, values.MinimizeToTray);
    Check(dialog, kAlwaysOnTop, values.AlwaysOnTop);
    Check(dialog, kPlaySound, values.PlaySoundOnStart2);
    ::SetDlgItemTextW(dialog, kSoundFile, Widen(values.SoundFile).c_str());
    ::SendDlgItemMessageW(dialog, kSpeed, TBM_SETPOS, TRUE, values.PlaySpeed);
    Check(dialog, kBetMax, values.BetMax);
    Check(dialog, kBetPerLine, !values.BetMax);
    Select(dialog, kBet, values.EditValue);
    Select(dialog, kHoldStrategy, values.HoldStrategy == config::kHoldStrategyBest
                                      ? config::kHoldStrategyBest
                                      : config::kHoldStrategyRules);
    ShowRules(dialog, options);
}

Settings ReadControls(HWND dialog) {
    Settings settings;
    settings.PlaySpeed =
        static_cast<int>(::SendDlgItemMessageW(dialog, kSpeed, TBM_GETPOS, 0, 0));
    settings.AlwaysHint = IsChecked(dialog, kAlwaysHint);
    settings.MinimizeToTray = IsChecked(dialog, kMinimizeToTray);
    settings.AlwaysOnTop = IsChecked(dialog, kAlwaysOnTop);
    settings.AlwaysPlayAgain = IsChecked(dialog, kAlwaysPlayAgain);
    settings.PlayTime = Selection(dialog, kPlayTime);
    settings.PlaySoundOnStart2 = IsChecked(dialog, kPlaySound);
    settings.SoundFile = WindowText(::GetDlgItem(dialog, kSoundFile));
    // Typed text that matches no item is no selection: -1, repaired when it is loaded.
    settings.EditValue = ProgramOptions::BetChoice(WindowText(::GetDlgItem(dialog, kBet)));
    settings.BetMax = IsChecked(dialog, kBetMax);
    settings.HoldStrategy = Selection(dialog, kHoldStrategy) == config::kHoldStrategyBest
                                ? config::kHoldStrategyBest
                                : config::kHoldStrategyRules;
    return settings;
}

void InitOptions(HWND dialog, OptionsState& state) {
    for (const char* choice : ProgramOptions::kPlayTimeChoices) {
        ::SendDlgItemMessageW(dialog, kPlayTime, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(Widen(choice).c_str()));
    }
    for (const char* choice : ProgramOptions::kBetChoices) {
        ::SendDlgItemMessageW(dialog, kBet, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(Widen(choice).c_str()));
    }
    for (const char* choice : ProgramOptions::kHoldStrategyChoices) {
        ::SendDlgItemMessageW(dialog, kHoldStrategy, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(Widen(choice).c_str()));
    }
    ::SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, TRUE,
                          MAKELPARAM(ProgramOptions::kSpeedMin, ProgramOptions::kSpeedMax));
    ::SendDlgItemMessageW(dialog, kSpeed, TBM_SETTICFREQ, 1, 0);
    ::SendDlgItemMessageW(dialog, kSpeed, TBM_SETPAGESIZE, 0, 1);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    state.playIcon = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(kPlayIconResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    state.browseIcon = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(kBrowseIconResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // Without its icon a button shows its name.
    const std::pair<int, HICON> iconButtons[] = {{kPlay, state.playIcon},
                                                 {kBrowse, state.browseIcon}};
    for (const auto& [id, icon] : iconButtons) {
        HWND button = ::GetDlgItem(dialog, id);
        if (icon != nullptr) {
            ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        } else {
            ::SetWindowLongPtrW(button, GWL_STYLE,
                                ::GetWindowLongPtrW(button, GWL_STYLE) & ~LONG_PTR{BS_ICON});
        }
    }
    ::ShowWindow(::GetDlgItem(dialog, kError), SW_HIDE);
    ShowValues(dialog, state.options);
}

void ShowSaveError(HWND dialog, OptionsState& state, const std::string& error) {
    HWND text = ::GetDlgItem(dialog, kError);
    ::SetWindowTextW(text, Widen(error).c_str());
    if (!state.errorShown) {
        state.errorShown = true;
        RECT grow{0, 0, 0, kErrorAreaHeight};
        ::MapDialogRect(dialog, &grow);
        RECT place;
        ::GetWindowRect(dialog, &place);
        ::SetWindowPos(dialog, nullptr, 0, 0, place.right - place.left,
                       place.bottom - place.top + grow.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(text, SW_SHOW);
    }
}

void PlayChosenSound(HWND dialog, OptionsState& state) {
    state.options.Take(ReadControls(dialog));
    // A missing file plays nothing and says nothing.
    if (const std::optional<std::filesystem::path> path = state.options.SoundToPlay()) {
        ::PlaySoundW(path->wstring().c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
    }
}

void BrowseForSound(HWND dialog) {
    wchar_t chosen[MAX_PATH] = L"*.wav";
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = dialog;
    request.lpstrFilter = L"Wave sounds (*.wav)\0*.wav\0";
    request.lpstrFile = chosen;
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = L"Sound file";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameW(&request) != FALSE) {
        ::SetDlgItemTextW(dialog, kSoundFile, chosen);
    }
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    OptionsState* state = StateOf<OptionsState>(dialog, message, lParam);
    if (state == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: InitOptions(dialog, *state); return TRUE;
        case WM_HSCROLL:
            // The slider moves while values are shown too: only the caption follows it.
            if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, kSpeed)) {
                ShowSpeedCaption(dialog, static_cast<int>(::SendDlgItemMessageW(
                                             dialog, kSpeed, TBM_GETPOS, 0, 0)));
            }
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            ProgramOptions& options = state->options;
            switch (id) {
                case IDOK:
                    options.Take(ReadControls(dialog));
                    if (const std::string error = options.Save(); !error.empty()) {
                        ShowSaveError(dialog, *state, error);
                        return TRUE;
                    }
                    ::EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL: ::EndDialog(dialog, IDCANCEL); return TRUE;
                case kDefault:
                    options.OnDefault();
                    ShowValues(dialog, options);
                    return TRUE;
                case kPlaySound:
                    if (code == BN_CLICKED) {
                        options.Take(ReadControls(dialog));
                        ShowRules(dialog, options);
                    }
                    return TRUE;
                case kAlwaysPlayAgain:
                    if (code == BN_CLICKED) {
                        options.Take(ReadControls(dialog));
                        options.OnAlwaysPlayAgainClicked();
                        ShowRules(dialog, options);
                    }
                    return TRUE;
                case kPlayTime:
                    if (code == CBN_SELCHANGE) {
                        options.Take(ReadControls(dialog));
                        options.OnPlayTimeChosen();
                        ShowRules(dialog, options);
                    }
                    return TRUE;
                case kPlay: PlayChosenSound(dialog, *state); return TRUE;
                case kBrowse: BrowseForSound(dialog); return TRUE;
                default: return FALSE;
            }
        }
        case WM_DESTROY:
            for (HICON icon : {state->playIcon, state->browseIcon}) {
                if (icon != nullptr) {
                    ::DestroyIcon(icon);
                }
            }
            return FALSE;
        default: return FALSE;
    }
}

// --- About -----------------------------------------------------------------------------------

enum AboutControl : int {
    kCopyingNotice = 1000,
    kMarksNotice = 999,
    kWebsiteLink = 1062,
    kContactLink = 1063,
};

struct AboutState {
    HICON icon = nullptr;
    const std::function<void(const std::string&)>* openUrl = nullptr;
    HFONT smallFont = nullptr;
};

DialogTemplate AboutTemplate() {
    DialogTemplate t(Widen(about::kTitle), 237, 140);
    using T = DialogTemplate;
    t.Add(T::kStatic, -1, L"", SS_ICON, 11, 17, 20, 20);
    t.Add(T::kStatic, -1, Widen(about::kProgramLine), SS_LEFT | SS_NOPREFIX, 40, 10, 119, 8);
    t.Add(T::kStatic, -1, Widen(about::kMakerNotice), SS_LEFT | SS_NOPREFIX, 40, 25, 181, 25);
    t.Add(T::kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 7, 50, 14);
    t.Add(T::kStatic, -1, Widen(about::kContactCaption), SS_CENTER, 9, 51, 88, 8);
    t.Add(T::kStatic, -1, Widen(about::kWebsiteCaption), SS_CENTER, 137, 51, 88, 8);
    // The two links: blue text, the hand over them, a click opens the page.
    t.Add(T::kStatic, kWebsiteLink, Widen(about::LinkText(about::Link::Website)),
          SS_CENTER | SS_NOTIFY | SS_NOPREFIX, 141, 61, 89, 11);
    t.Add(T::kStatic, kContactLink, Widen(about::LinkText(about::Link::Contact)),
          SS_CENTER | SS_NOTIFY | SS_NOPREFIX, 7, 61, 110, 11);
    t.Add(T::kStatic, kCopyingNotice, Widen(about::kCopyingNotice), SS_CENTER | SS_SUNKEN, 7,
          74, 223, 24);
    t.Add(T::kStatic, kMarksNotice, Widen(about::kMarksNotice), SS_CENTER | SS_SUNKEN, 7, 99,
          223, 37);
    return t;
}

about::Link LinkOf(int id) {
    return id == kWebsiteLink   ? about::Link::Website
           : id == kContactLink ? about::Link::Contact
                                : about::Link::None;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    AboutState* state = StateOf<AboutState>(dialog, message, lParam);
    if (state == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: {
            HWND iconControl = ::GetWindow(::GetDlgItem(dialog, IDOK), GW_HWNDFIRST);
            if (iconControl != nullptr && state->icon != nullptr) {
                ::SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(state->icon), 0);
            }
            // Controls 1000 and 999 in a small font (11 high, 5 wide, light at 96 DPI) that
            // lives as long as the box.
            const unsigned dpi = DialogDpi(dialog);
            state->smallFont = ::CreateFontW(
                -::MulDiv(11, static_cast<int>(dpi), 96), ::MulDiv(5, static_cast<int>(dpi), 96),
                0, 0, 200, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
            for (const int id : {kCopyingNotice, kMarksNotice}) {
                ::SendDlgItemMessageW(dialog, id, WM_SETFONT,
                                      reinterpret_cast<WPARAM>(state->smallFont), FALSE);
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (LinkOf(id) == about::Link::None) {
                return FALSE;
            }
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, RGB(0, 0, 255));
            ::SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SETCURSOR:
            if (LinkOf(::GetDlgCtrlID(reinterpret_cast<HWND>(wParam))) != about::Link::None) {
                ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
                ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                ::EndDialog(dialog, id);
                return TRUE;
            }
            const about::Link link = LinkOf(id);
            if (link != about::Link::None && HIWORD(wParam) == STN_CLICKED &&
                state->openUrl != nullptr && *state->openUrl) {
                (*state->openUrl)(std::string(about::LinkUrl(link)));
                return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            if (state->smallFont != nullptr) {
                ::DeleteObject(state->smallFont);
                state->smallFont = nullptr;
            }
            return FALSE;
        default: return FALSE;
    }
}

void InitCommonControlsOnce() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
}

}  // namespace

bool RunProgramOptionsDialog(HWND owner, config::Settings& settings,
                             const std::filesystem::path& file) {
    InitCommonControlsOnce();
    OptionsState state{ProgramOptions(settings, file)};
    const DialogTemplate dialog = OptionsTemplate();
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(),
                                                     owner, &OptionsProc,
                                                     reinterpret_cast<LPARAM>(&state));
    return result == IDOK;
}

void RunAboutBox(HWND owner, HICON icon, const std::function<void(const std::string&)>& openUrl) {
    AboutState state{icon, &openUrl, nullptr};
    const DialogTemplate dialog = AboutTemplate();
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner, &AboutProc,
                              reinterpret_cast<LPARAM>(&state));
}

}  // namespace app::win32
