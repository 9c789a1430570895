#pragma once

#include <optional>

#include "app/Commands.h"

namespace app::win32 {

/// The menu command id of each command on Windows (WM_COMMAND), and back. The menu bar's and
/// the notification-area menu's ids are the program's documented ones; the buttons use their
/// control ids. Options has two ids (menu bar and tray menu): both give the command.
constexpr int kTrayOptionsId = 32791;

constexpr int MenuCommandId(Command command) {
    switch (command) {
        case Command::ShowHint: return kShowHintControl;
        case Command::PlayHint: return kPlayHintControl;
        case Command::AutoPlay: return kAutoPlayControl;
        case Command::Collapse: return kCollapseControl;
        case Command::ProgramOptions: return 32771;
        case Command::RequestFeature: return 32772;
        case Command::About: return 32774;
        case Command::Website: return 32775;
        case Command::BugReport: return 32777;
        case Command::RoomTopics: return 32778;
        case Command::RoomTeens: return 32779;
        case Command::Instructions: return 32781;
        case Command::Room20s: return 32782;
        case Command::Room30s: return 32783;
        case Command::Room40s: return 32784;
        case Command::Room50Plus: return 32785;
        case Command::Restore: return 32789;
        case Command::Coach: return 32792;
        case Command::Calibrate: return 32793;
        case Command::Exit: return 57665;
    }
    return 0;
}

/// The command of a WM_COMMAND id; nullopt for an id no command has.
constexpr std::optional<Command> CommandOfId(int id) {
    if (id == kTrayOptionsId) {
        return Command::ProgramOptions;
    }
    for (int value = 0; value <= static_cast<int>(Command::Exit); ++value) {
        const auto command = static_cast<Command>(value);
        if (MenuCommandId(command) == id) {
            return command;
        }
    }
    return std::nullopt;
}

}  // namespace app::win32
