// Fuzzes the instance lock's record, which a second start reads from a file another process
// wrote, and the lock file's name made from a display or desktop name. A record gives a
// positive pid and a non-zero window or nothing; a name is one plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/InstanceLock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const config::InstanceLock::Holder holder = config::InstanceLock::ParseHolder(text);
    if ((holder.pid && *holder.pid <= 0) || (holder.window && *holder.window == 0)) {
        std::abort();
    }
    const std::string name = config::InstanceLock::FileNameFor(text);
    if (!name.starts_with("display-") || !name.ends_with(".lock")) {
        std::abort();
    }
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            std::abort();
        }
    }
    return 0;
}
