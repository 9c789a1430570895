#pragma once

#include <cstdint>

#include "platform/Desktop.h"

namespace screen {

/// The play flags shared by the commands, the play cycle, the statistics and the click
/// executor. One instance for the whole run, main thread only.
struct PlayState {
    bool autoPlay = false;              ///< AutoPlay is running
    bool singleMove = false;            ///< the running AutoPlay is Play Hint's single move
    std::uint32_t singleMoveStart = 0;  ///< tick count at which Play Hint started
    bool gameLostSeen = false;          ///< "Game Not Found" shown since the last baseline
    platform::WindowId mainWindow = platform::kNoWindow;  ///< the companion's own main window
};

}  // namespace screen
