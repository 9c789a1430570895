#pragma once

#include <optional>
#include <string>

namespace app {

/// The companion's diagnostic and test options; everything else is configured through the
/// settings file. The same in every front end.
struct RunOptions {
    /// --report FILE: the run's report, kept up to date while it runs and written at exit.
    std::optional<std::string> report;
    /// --layout FILE: where the window draws its buttons (FILE.calibration: the calibration
    /// window's places and state).
    std::optional<std::string> layout;
    /// --ticker-url URL: the news ticker's address (tests: loopback); empty: the maker's.
    std::string tickerUrl;
    /// --calibration DIR: the calibration folder instead of the one in the user's data folder.
    std::optional<std::string> calibration;
    /// --dump-glyphs DIR: every glyph no glyph set knows is written there.
    std::optional<std::string> dumpGlyphs;
    /// --help: print kUsage and leave.
    bool help = false;
};

/// The options among the arguments (argv[0] is the program). An option without its value and
/// any argument it does not know are left alone: the toolkit may take them.
RunOptions ParseCommandLine(int argc, const char* const* argv);

inline constexpr const char* kUsage =
    "usage: zindle [--report FILE] [--layout FILE] [--ticker-url URL] [--calibration "
    "DIR]\n"
    "  --report FILE  keep the run's statistics, status line and AutoPlay state in\n"
    "                 FILE while it runs and when the window closes (exit status 3\n"
    "                 if the last write fails)\n"
    "  --layout FILE  keep FILE up to date with where the window draws its buttons\n"
    "                 (FILE.calibration: the calibration dialog's places and state)\n"
    "  --ticker-url URL  fetch the news ticker from URL (tests: loopback)\n"
    "  --calibration DIR  load the calibration from DIR instead of\n"
    "                 $XDG_DATA_HOME/runevault-zindle/calibration\n"
    "  --dump-glyphs DIR  debug: write every glyph no glyph set knows to DIR\n"
    "                 (new_lett_N.bmp, records in DIR/debug.log); add one to the\n"
    "                 calibration with zindle-tool calibration glyph\n";

}  // namespace app
