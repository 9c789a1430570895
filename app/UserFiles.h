#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "screen/CalibrationFiles.h"

namespace app {

/// `hands.db` in the user's data folder; empty (no history) when there is none.
std::filesystem::path HandHistoryPath();

/// The user's calibration as start-up found it.
struct CalibrationStart {
    screen::CalibrationLoad load;
    std::filesystem::path folder;  ///< empty when there is no data folder

    /// What the user is told about refused files, one a line after a sentence that says the
    /// built-ins stand in for them; empty when none was refused.
    std::string RefusedText() const;
};

/// Loads the user's calibration over the built-in pictures and fonts before the reader first
/// runs: from `folderOption` when the command line names one, else from the calibration folder
/// in the user's data folder. A refused file is named on stderr and in the debug log; its
/// built-ins stay.
CalibrationStart LoadUserCalibration(const std::optional<std::filesystem::path>& folderOption);

}  // namespace app
