// zindle-tool ticker FILE [--now "MM/DD/YYYY HH:MM"]: a ticker file as the companion sees it.
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "ticker/LocalStandardTime.h"
#include "ticker/TickerFile.h"
#include "ticker/TickerText.h"

namespace tool {
namespace {

constexpr const char* kUsage =
    "usage: zindle-tool ticker FILE [--now \"MM/DD/YYYY HH:MM\"]\n"
    "Prints one line per parsed entry, then the ticker text the first build shows at --now\n"
    "(default: the current local standard time) with the companion's own tags.\n";

// Strict reading of --now: M/D/YYYY H:MM with every field in range.
std::optional<platform::LocalDateTime> ParseNow(const std::string& text) {
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d%c", &month, &day, &year, &hour, &minute,
                    &extra) != 5) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59) {
        return std::nullopt;
    }
    const platform::LocalDateTime when{year, month, day, hour, minute, 0};
    // A day beyond the month's end would come back as another date.
    if (platform::FromSecondsSinceEpoch(platform::ToSecondsSinceEpoch(when)) != when) {
        return std::nullopt;
    }
    return when;
}

std::string FormatTime(const platform::LocalDateTime& when) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute);
    return buffer;
}

}  // namespace

int RunTicker(CommandArgs args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> path;
    std::optional<platform::LocalDateTime> now;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return kExitOk;
        }
        if (arg == "--now") {
            if (i + 1 >= args.size()) {
                err << "zindle-tool ticker: --now needs a time \"MM/DD/YYYY HH:MM\"\n";
                return kExitBadInput;
            }
            now = ParseNow(args[++i]);
            if (!now) {
                err << "zindle-tool ticker: bad --now '" << args[i]
                    << "', expected \"MM/DD/YYYY HH:MM\"\n";
                return kExitBadInput;
            }
        } else if (!path && (arg.empty() || arg[0] != '-')) {
            path = arg;
        } else {
            err << "zindle-tool ticker: unexpected argument '" << arg << "'\n";
            return kExitBadInput;
        }
    }
    if (!path) {
        err << "zindle-tool ticker: missing FILE\n";
        return kExitBadInput;
    }

    std::ifstream file(*path, std::ios::binary);
    if (!file) {
        err << "zindle-tool ticker: cannot open '" << *path << "'\n";
        return kExitBadInput;
    }
    std::string content(ticker::kMaxTickerFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
    if (content.size() > ticker::kMaxTickerFileBytes) {
        err << "zindle-tool ticker: '" << *path << "' is larger than "
            << ticker::kMaxTickerFileBytes << " bytes\n";
        return kExitBadInput;
    }

    const std::vector<ticker::TickerEntry> entries = ticker::ParseTickerFile(content);
    for (const ticker::TickerEntry& entry : entries) {
        out << "entry start=" << FormatTime(entry.start) << " end=" << FormatTime(entry.end)
            << " duration=" << entry.duration << " tag=" << entry.tag << " text=" << entry.text
            << "\n";
    }
    const platform::LocalDateTime when = now ? *now : ticker::LocalStandardTimeNow();
    out << "text=" << ticker::BuildTickerText(entries, ticker::CompanionTags(), 0, when) << "\n";
    return kExitOk;
}

}  // namespace tool
