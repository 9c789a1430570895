#include "ticker/LocalStandardTime.h"

#include <ctime>

namespace ticker {

platform::LocalDateTime LocalStandardTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm wall{};
    localtime_r(&now, &wall);
    platform::LocalDateTime result{wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday,
                                   wall.tm_hour,        wall.tm_min,     wall.tm_sec};
    if (wall.tm_isdst > 0) {
        // Reading the same wall-clock fields as standard time lands later by the saving.
        std::tm asStandard = wall;
        asStandard.tm_isdst = 0;
        const std::time_t shifted = std::mktime(&asStandard);
        if (shifted != static_cast<std::time_t>(-1)) {
            const auto savingSeconds = static_cast<std::int64_t>(shifted - now);
            result = platform::FromSecondsSinceEpoch(platform::ToSecondsSinceEpoch(result) -
                                                     savingSeconds);
        }
    }
    return result;
}

}  // namespace ticker
