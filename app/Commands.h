#pragma once

#include <array>
#include <span>
#include <string_view>

namespace app {

/// Control ids of the main window that code refers to, the same in every front end.
enum MainControlId : int {
    kAutoPlayControl = 1003,
    kShowHintControl = 1004,
    kPlayHintControl = 1005,
    kCollapseControl = 1006,
    kDisplayControl = 1009,
    kTickerControl = 1010,
};

/// Everything the user can ask of the companion: the four buttons, the menu items and the
/// notification-area menu's. A front end forwards each press as Companion::OnCommand and
/// shows each one's Companion::State.
enum class Command {
    ShowHint,
    PlayHint,
    AutoPlay,
    Collapse,
    ProgramOptions,
    RequestFeature,
    Coach,
    Calibrate,
    RoomTopics,
    RoomTeens,
    Room20s,
    Room30s,
    Room40s,
    Room50Plus,
    About,
    Website,
    Instructions,
    BugReport,
    Restore,
    Exit,
};

/// How a command's control is shown: greyed out or not, ticked (a running AutoPlay, an
/// expanded window) or not.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const CommandState&, const CommandState&) = default;
};

/// One line of a menu: a command with its text ('&' before the access key), or a separator
/// (no text).
struct MenuItem {
    const char* text = nullptr;
    Command command = Command::Exit;
    bool IsSeparator() const { return text == nullptr; }
};

inline constexpr MenuItem kSeparator{};

/// A menu of the menu bar: its title and its lines, top to bottom.
struct Menu {
    const char* title;
    std::span<const MenuItem> items;
};

namespace menus {
inline constexpr std::array kOptions = {
    MenuItem{"Program options", Command::ProgramOptions},
    kSeparator,
    MenuItem{"Request a feature", Command::RequestFeature},
    kSeparator,
    MenuItem{"Coach", Command::Coach},
    MenuItem{"Ca&librate for the live game", Command::Calibrate},
};
inline constexpr std::array kRooms = {
    MenuItem{"Topics", Command::RoomTopics}, MenuItem{"Teens", Command::RoomTeens},
    MenuItem{"20s", Command::Room20s},       MenuItem{"30s", Command::Room30s},
    MenuItem{"40s", Command::Room40s},       MenuItem{"50+", Command::Room50Plus},
};
inline constexpr std::array kHelp = {
    MenuItem{"About Runevault Zindle", Command::About},
    kSeparator,
    MenuItem{"Website", Command::Website},
    MenuItem{"Instructions", Command::Instructions},
    kSeparator,
    MenuItem{"&Submit a bug report", Command::BugReport},
};
}  // namespace menus

/// The menu bar, left to right.
inline constexpr std::array<Menu, 3> kMenuBar = {
    Menu{"Options", menus::kOptions},
    Menu{"Rooms", menus::kRooms},
    Menu{"Help", menus::kHelp},
};

/// The notification-area icon's menu.
inline constexpr std::array kTrayMenu = {
    MenuItem{"Restore", Command::Restore},
    kSeparator,
    MenuItem{"Options", Command::ProgramOptions},
    kSeparator,
    MenuItem{"Exit", Command::Exit},
};

/// The game site's tab a room command opens ("50+" opens the tab "50"); empty for any other
/// command.
constexpr std::string_view RoomTab(Command command) {
    switch (command) {
        case Command::RoomTopics: return "topics";
        case Command::RoomTeens: return "teens";
        case Command::Room20s: return "20s";
        case Command::Room30s: return "30s";
        case Command::Room40s: return "40s";
        case Command::Room50Plus: return "50";
        default: return {};
    }
}

}  // namespace app
