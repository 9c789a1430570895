// Fuzzes `zindle-tool read` in-process on arbitrary files: one byte choosing the file's
// extension (which picks the reader), then the file's bytes. A file is read or refused with
// one line naming it; nothing else may happen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    if (size == 0) {
        return 0;
    }
    const std::string name = (data[0] & 1) != 0 ? "frame.png" : "frame.bmp";
    const std::string path = folder.Write(name, data + 1, size - 1).string();

    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {path};
    const int code = tool::RunRead(args, out, err);
    if (code == tool::kExitOk) {
        fuzz::Check(err.str().empty());
        fuzz::Check(out.str().find("state=") == 0);
    } else {
        fuzz::Check(code == tool::kExitBadInput);
        const std::string message = err.str();
        fuzz::Check(message.find(path) != std::string::npos);
        fuzz::Check(std::count(message.begin(), message.end(), '\n') == 1);
        fuzz::Check(out.str().empty());
    }
    return 0;
}
