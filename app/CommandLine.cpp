#include "app/CommandLine.h"

#include <string_view>

namespace app {

RunOptions ParseCommandLine(int argc, const char* const* argv) {
    RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--report" && hasValue) {
            options.report = argv[++i];
        } else if (argument == "--layout" && hasValue) {
            options.layout = argv[++i];
        } else if (argument == "--ticker-url" && hasValue) {
            // For tests: the ticker accepts plain http only from a loopback host.
            options.tickerUrl = argv[++i];
        } else if (argument == "--calibration" && hasValue) {
            options.calibration = argv[++i];
        } else if (argument == "--dump-glyphs" && hasValue) {
            options.dumpGlyphs = argv[++i];
        } else if (argument == "--help") {
            options.help = true;
            return options;
        }
    }
    return options;
}

}  // namespace app
