#include <ostream>

#include "Command.h"

namespace tool {

int RunTicker(CommandArgs, std::ostream&, std::ostream& err) {
    err << "zindle-tool ticker: not built yet\n";
    return kExitFailure;
}

}  // namespace tool
