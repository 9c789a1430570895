// zindle-tool coach: the hand history's summary, as the companion keeps it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

#include "CoachCommand.h"
#include "Command.h"
#include "coach/GameReturns.h"
#include "coach/HandHistory.h"
#include "coach/PayTableSetting.h"
#include "config/ProgramPaths.h"
#include "config/UserFolders.h"

namespace tool {

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: zindle-tool coach [--db PATH] [--settings FILE] [--last N] [--csv FILE]\n"
           "  What the best play and the fifteen rules return over every deal for the pay\n"
           "  table in force (the settings file's [PAYTABLE]; --settings names the file, by\n"
           "  default the companion's), then the hands the companion saw played: how many,\n"
           "  what their holds cost against the fifteen rules and against the best hold, what\n"
           "  the rules leave against the best hold, and the last N differing hands (5). --db\n"
           "  names the database file (default: hands.db in the user's data folder; a bare\n"
           "  name is in the current folder); --csv also writes every hand to FILE, whole.\n";
}

std::string Tokens(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

int RunCoach(CommandArgs args, std::ostream& out, std::ostream& err) {
    return RunCoachWith(args, out, err, coach::WorkOutGameReturns);
}

int RunCoachWith(CommandArgs args, std::ostream& out, std::ostream& err,
                 const coach::GameReturnsComputation& compute) {
    std::string db;
    std::string csv;
    std::string settings;
    int last = 5;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        if ((arg == "--db" || arg == "--csv" || arg == "--last" || arg == "--settings") &&
            i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--db") {
                db = value;
            } else if (arg == "--settings") {
                settings = value;
            } else if (arg == "--csv") {
                csv = value;
            } else {
                try {
                    std::size_t used = 0;
                    last = std::stoi(value, &used);
                    if (used != value.size() || last < 0 || last > 1000) {
                        throw std::invalid_argument(value);
                    }
                } catch (const std::exception&) {
                    err << "zindle-tool coach: --last takes 0 to 1000, not '" << value << "'\n";
                    return kExitBadInput;
                }
            }
            continue;
        }
        err << "zindle-tool coach: unknown argument '" << arg << "'\n";
        return kExitBadInput;
    }
    if (db.empty()) {
        const auto folder = config::UserDataFolder(config::UserFolderEnvironment::Current());
        if (!folder) {
            err << "zindle-tool coach: no data folder (neither XDG_DATA_HOME nor HOME); use --db\n";
            return kExitFailure;
        }
        db = (*folder / "hands.db").string();
    }
    std::error_code ec;
    if (std::filesystem::is_directory(db, ec)) {
        err << "zindle-tool coach: --db names a folder, not a hand history: " << db
            << " (it was left as it is)\n";
        return kExitBadInput;
    }
    std::string notice;
    std::string error;
    const auto history = coach::HandHistory::Open(db, notice, error);
    if (!notice.empty()) {
        err << "zindle-tool coach: " << notice << "\n";
    }
    if (!history) {
        err << "zindle-tool coach: " << error << "\n";
        return kExitFailure;
    }
    // The pay table in force is the companion's: its settings file's, read as it reads it.
    const std::filesystem::path settingsFile =
        settings.empty() ? config::SettingsFilePath() : std::filesystem::path(settings);
    std::string problems;
    const engine::PayTable table = coach::LoadPayTable(settingsFile, problems);
    if (!problems.empty()) {
        err << "zindle-tool coach: the pay table keeps its defaults for: " << problems;
    }
    const std::optional<coach::GameReturns> returns =
        compute(table, std::max(1u, std::thread::hardware_concurrency()), nullptr);
    out << "pay table             [PAYTABLE] of " << settingsFile.string()
        << " (the practice table's where it says nothing)\n"
        << "over every deal       "
        << (returns ? coach::GameReturnsText(*returns) : std::string("not worked out")) << "\n";

    const coach::HistorySummary summary = history->Summary();
    out << "hands                 " << summary.hands << " (" << summary.autoPlayHands
        << " by AutoPlay)\n"
        << "holds as the rules    " << summary.hands - summary.differingHands << "\n"
        << "differing holds       " << summary.differingHands << ", costing "
        << Tokens(summary.differingCost) << " tokens against the fifteen rules\n"
        << "holds as the best     " << summary.hands - summary.otherThanBestHands << "\n"
        << "other than the best   " << summary.otherThanBestHands << ", costing "
        << Tokens(summary.costAgainstBest) << " tokens against the best hold\n"
        << "the rules' shortfall  " << Tokens(summary.strategyShortfall)
        << " tokens against the best of all 32 holds\n";
    const auto differing = history->LastDiffering(last);
    if (!differing.empty()) {
        out << "last differing hands  (player's hold, then the fifteen rules'; [held])\n";
        for (const coach::HandRecord& hand : differing) {
            out << "  " << coach::HoldText(hand.dealt, hand.playerHold) << "  vs  "
                << coach::HoldText(hand.dealt, hand.strategyHold) << "  cost "
                << Tokens(coach::DifferingCost(hand)) << "\n";
        }
    }
    if (!csv.empty()) {
        if (!history->ExportCsv(csv, error)) {
            err << "zindle-tool coach: " << error << "\n";
            return kExitFailure;
        }
        out << "csv                   " << csv << "\n";
    }
    return kExitOk;
}

}  // namespace tool
