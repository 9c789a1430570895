#include "app/RunReport.h"

#include <cstdio>

#include "config/FileIo.h"

namespace app {

std::string RunReportText(const Statistics& statistics, const std::string& status,
                          bool autoPlay, const input::RefusalTally& refused) {
    std::string report = "games=" + std::to_string(statistics.games()) +
                         "\nbest=" + std::to_string(statistics.best()) +
                         "\ntokens=" + std::to_string(statistics.tokens()) + "\nstatus=" + status +
                         "\nautoplay=" + (autoPlay ? "1" : "0") + "\n";
    report += "refused_clicks=" + std::to_string(refused.Total()) + "\nrefused_reasons=";
    const char* separator = "";
    for (int reason = 1; reason < input::kClickRefusalCount; ++reason) {
        const auto refusal = static_cast<input::ClickRefusal>(reason);
        if (refused.Count(refusal) != 0) {
            report += separator + std::string(input::RefusalName(refusal)) + ':' +
                      std::to_string(refused.Count(refusal));
            separator = ",";
        }
    }
    report += "\n";
    return report;
}

bool WriteRunReport(const std::filesystem::path& file, const Statistics& statistics,
                    const std::string& status, bool autoPlay, const input::RefusalTally& refused) {
    const config::FileWriteResult written =
        config::WriteFileWhole(file, RunReportText(statistics, status, autoPlay, refused));
    if (!written.Ok()) {
        // UTF-8 on every system: a name the local code page cannot spell stays whole.
        const std::u8string name = file.u8string();
        std::fprintf(stderr, "zindle: cannot write the report to %.*s: %s\n",
                     static_cast<int>(name.size()), reinterpret_cast<const char*>(name.data()),
                     written.error.c_str());
        return false;
    }
    return true;
}

bool LiveRunReport::Poll(const Statistics& statistics, const std::string& status, bool autoPlay,
                         const input::RefusalTally& refused) {
    if (written_ && status == status_ && autoPlay == autoPlay_) {
        return false;
    }
    status_ = status;
    autoPlay_ = autoPlay;
    written_ = WriteRunReport(file_, statistics, status, autoPlay, refused);
    return written_;
}

}  // namespace app
