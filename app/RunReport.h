#pragma once

#include <filesystem>
#include <string>

#include "app/Statistics.h"
#include "input/ClickGate.h"

namespace app {

/// The run's report for the practice session, which compares it with the game's own log:
/// "games=", "best=", "tokens=", "status=" (status line 0), "autoplay=" (0/1),
/// "refused_clicks=" and "refused_reasons=" ("covered:2,window-moved:1", empty when none),
/// one a line. The same in every front end.
std::string RunReportText(const Statistics& statistics, const std::string& status,
                          bool autoPlay, const input::RefusalTally& refused);

/// Writes RunReportText to `file` whole: a reader never sees half a report, and a failed
/// write leaves the old file. False (after one line on stderr naming the file) when it could
/// not be written.
bool WriteRunReport(const std::filesystem::path& file, const Statistics& statistics,
                    const std::string& status, bool autoPlay, const input::RefusalTally& refused);

}  // namespace app
