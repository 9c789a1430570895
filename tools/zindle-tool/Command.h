#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tool {

/// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;

/// A subcommand gets its arguments (without the subcommand's own name) and its two streams,
/// and returns the process exit code. Bad input: one line on `err` naming what was wrong, 2.
using CommandArgs = std::span<const std::string>;

int RunHold(CommandArgs args, std::ostream& out, std::ostream& err);
int RunSettings(CommandArgs args, std::ostream& out, std::ostream& err);
int RunTicker(CommandArgs args, std::ostream& out, std::ostream& err);
int RunRead(CommandArgs args, std::ostream& out, std::ostream& err);

}  // namespace tool
