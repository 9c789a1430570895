// zindle-tool settings: the options the companion would run with, after loading.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Command.h"
#include "config/ProgramPaths.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace tool {
namespace {

constexpr std::string_view kFileOption = "--file";

void PrintUsage(std::ostream& out) {
    out << "usage: zindle-tool settings [--file PATH]\n"
           "  Prints the options after loading the settings file (default: the companion's\n"
           "  own settings file), one NAME=VALUE per line after File=PATH; booleans as 0/1.\n"
           "  A missing file prints the defaults.\n";
}

}  // namespace

int RunSettings(CommandArgs args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        std::optional<std::string> value;
        if (arg == kFileOption) {
            if (i + 1 >= args.size()) {
                err << "zindle-tool settings: --file needs a path\n";
                return kExitBadInput;
            }
            value = args[++i];
        } else if (arg.starts_with(std::string(kFileOption) + "=")) {
            value = std::string(arg.substr(kFileOption.size() + 1));
        } else {
            err << "zindle-tool settings: unknown argument '" << arg << "'\n";
            return kExitBadInput;
        }
        if (file) {
            err << "zindle-tool settings: --file given more than once\n";
            return kExitBadInput;
        }
        if (value->empty()) {
            err << "zindle-tool settings: --file needs a non-empty path\n";
            return kExitBadInput;
        }
        file = std::move(value);
    }

    const std::filesystem::path path =
        file ? std::filesystem::path(*file) : config::SettingsFilePath();
    config::Settings settings;
    config::LoadSettings(settings, path);
    out << "File=" << path.string() << "\n";
    for (const config::OptionSpec& option : config::kSettingsOptions) {
        out << config::OptionName(option) << "=" << config::FormatOptionValue(settings, option)
            << "\n";
    }
    return kExitOk;
}

}  // namespace tool
