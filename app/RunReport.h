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

/// Keeps a report file true while the program runs, so that a test can tell when the companion
/// has found the game or switched AutoPlay: each Poll (every kPollMs, on the front end's timer)
/// rewrites it whole when the status line or the AutoPlay state changed since the last write
/// that worked. The report at exit (WriteRunReport) stays the last.
class LiveRunReport {
public:
    static constexpr int kPollMs = 200;

    explicit LiveRunReport(std::filesystem::path file) : file_(std::move(file)) {}

    /// Whether it wrote the file now. A failed write says so once on stderr and is tried
    /// again on the next poll.
    bool Poll(const Statistics& statistics, const std::string& status, bool autoPlay,
              const input::RefusalTally& refused);

private:
    std::filesystem::path file_;
    bool written_ = false;
    std::string status_;
    bool autoPlay_ = false;
};

}  // namespace app
