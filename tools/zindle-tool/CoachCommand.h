#pragma once

#include <iosfwd>

#include "Command.h"
#include "coach/GameReturns.h"

namespace tool {

/// RunCoach with the figures over every deal worked out by `compute` (RunCoach passes
/// coach::WorkOutGameReturns).
int RunCoachWith(CommandArgs args, std::ostream& out, std::ostream& err,
                 const coach::GameReturnsComputation& compute);

}  // namespace tool
