// zindle-tool: the companion's logic from the command line.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view summary;
    int (*run)(tool::CommandArgs, std::ostream&, std::ostream&);
};

constexpr Subcommand kSubcommands[] = {
    {"hold", "what the hold strategy does with a hand of five cards", tool::RunHold},
    {"settings", "the effective options after loading a settings file", tool::RunSettings},
    {"ticker", "a ticker file as the companion sees it", tool::RunTicker},
    {"read", "one screenshot read as the game window's capture", tool::RunRead},
    {"calibrate", "learn the game's pictures and fonts from screenshots", tool::RunCalibrate},
    {"calibration", "check or reset the calibration folder", tool::RunCalibration},
    {"coach", "the hands the companion saw played and what differing holds cost", tool::RunCoach},
    {"analyse", "the return of the rules and of the best hold over every deal", tool::RunAnalyse},
};

void PrintUsage(std::ostream& out) {
    out << "usage: zindle-tool <command> [arguments]   (zindle-tool <command> --help)\n"
           "commands:\n";
    for (const Subcommand& sub : kSubcommands) {
        out << "  " << sub.name << "  " << sub.summary << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(std::cerr);
        return tool::kExitBadInput;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return tool::kExitOk;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const Subcommand& sub : kSubcommands) {
        if (sub.name == name) {
            return sub.run(args, std::cout, std::cerr);
        }
    }
    std::cerr << "zindle-tool: unknown command '" << name << "'\n";
    return tool::kExitBadInput;
}
