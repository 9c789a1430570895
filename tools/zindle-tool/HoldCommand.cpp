#include <ostream>

#include "Command.h"

namespace tool {

int RunHold(CommandArgs, std::ostream&, std::ostream& err) {
    err << "zindle-tool hold: not built yet\n";
    return kExitFailure;
}

}  // namespace tool
