#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace app {

/// What the screen reader reads from pictures shown one after another in one window (the last
/// one's reading), in the notation of `zindle-tool read`: cards as rank and suit ("10D", "??"
/// when unread), "w" after a wild card, "*" after a held one.
struct ReadResult {
    std::string state;
    int kind = 0;
    std::string anchor;  ///< "X,Y"
    std::string cards;   ///< five tokens separated by spaces; empty when none were read
    int bet = 0;
    int tokens = 0;
    std::string picks;  ///< "X,Y" of each pick target of quadrant 1, separated by spaces
};

/// Runs the real screen reader on a platform::PictureDesktop whose one browser window shows
/// each picture in turn (24-bit BGR rows bottom-up, as the desktop stores window contents), and
/// returns what it read from the last. Whatever calibration is installed is read with. An
/// empty list reads nothing.
ReadResult ReadPictures(const std::vector<platform::Image24>& pictures);

}  // namespace app
