#include <ostream>

#include "Command.h"

namespace tool {

int RunSettings(CommandArgs, std::ostream&, std::ostream& err) {
    err << "zindle-tool settings: not built yet\n";
    return kExitFailure;
}

}  // namespace tool
