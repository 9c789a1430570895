#include "screen/WindowDiscovery.h"

#include <algorithm>
#include <cctype>

namespace screen {

const std::vector<std::string_view> kSkippedClassFragments = {
    "ThumbnailClass", "Button", "Shell_TrayWnd", "Progman", "SysListView32",
    "SHELLDLL_DefView", "SysHeader", "CabinetWClass", "Desktop User Picture", "DV2ControlHost",
    "SideBar", "tooltips_class", "WorkerW", "Internet Explorer_Hidden", "ComboLBox",
    "ThumbnailStackClass", "#32770", "libBRDlg", "TCallMonitorForm", "HwndWrapper",
    "WindowsForms", "ACMON", "YahooBuddyMain", "ROCKETDOCK", "wndclass NumLock OSD",
    "BasicWindow", "TStarForm", "RfFloatingBar", "TForm1", "Afx:0000000000400000:0",
    "CompatWindowDesktop", "StartMenuSearchPane", "MagnifierWindow", "SymHTMLDialog",
    "Windows.UI.Core.CoreWindow", "PokkiSimpleAppClass", "OSKMainClass", "CisMainWizard",
    "OtakuSoftware", "Qt5QWindow",
};

namespace {

std::string Truncated(std::string text, std::size_t maxChars) {
    if (text.size() > maxChars) {
        text.resize(maxChars);
    }
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsCandidate(const platform::Desktop& desktop, platform::WindowId window) {
    if (!desktop.IsVisible(window) || desktop.IsMinimised(window)) {
        return false;
    }
    const std::string title = Truncated(desktop.Title(window), kMaxTitleChars);
    if (title.empty()) {
        return false;
    }
    const std::string className = Truncated(desktop.ClassName(window), kMaxClassChars);
    for (std::string_view fragment : kSkippedClassFragments) {
        if (className.find(fragment) != std::string::npos) {
            return false;
        }
    }
    if (title.find("Microsoft Store") != std::string::npos) {
        return false;
    }
    const auto outer = desktop.OuterRect(window);
    if (!outer || outer->Width() <= kMinCandidateWidth ||
        outer->Height() <= kMinCandidateHeight) {
        return false;
    }
    // Docks, panels, menus and notifications are the counterparts of the shell classes
    // above; our own windows never show the game.
    return desktop.Kind(window) != platform::WindowKind::Other && !desktop.IsOwnWindow(window);
}

}  // namespace

std::vector<platform::WindowId> CandidateWindows(const platform::Desktop& desktop) {
    std::vector<platform::WindowId> candidates;
    for (platform::WindowId window : desktop.TopLevelWindows()) {
        if (IsCandidate(desktop, window)) {
            candidates.push_back(window);
        }
    }
    return candidates;
}

platform::WindowId FindChildByTitle(const platform::Desktop& desktop, platform::WindowId window,
                                    const std::vector<std::string>& includeTexts,
                                    const std::vector<std::string>& excludeTexts,
                                    bool caseSensitive) {
    const auto fold = [caseSensitive](std::string text) {
        return caseSensitive ? text : Lower(std::move(text));
    };
    for (platform::WindowId child : desktop.Descendants(window)) {
        const std::string title = fold(Truncated(desktop.Title(child), kMaxChildTitleChars));
        if (title.empty()) {
            continue;
        }
        const auto contains = [&title, &fold](const std::string& text) {
            return title.find(fold(text)) != std::string::npos;
        };
        if (std::all_of(includeTexts.begin(), includeTexts.end(), contains) &&
            std::none_of(excludeTexts.begin(), excludeTexts.end(), contains)) {
            return child;
        }
    }
    return platform::kNoWindow;
}

}  // namespace screen
