#include "platform/Clock.h"

#include <chrono>

namespace platform {

std::int64_t ToSecondsSinceEpoch(const LocalDateTime& when) {
    using namespace std::chrono;
    const sys_days date = year{when.year} / month{static_cast<unsigned>(when.month)} /
                          day{static_cast<unsigned>(when.day)};
    return date.time_since_epoch().count() * 86400LL + when.hour * 3600LL + when.minute * 60LL +
           when.second;
}

LocalDateTime FromSecondsSinceEpoch(std::int64_t seconds) {
    using namespace std::chrono;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    LocalDateTime result;
    result.year = static_cast<int>(date.year());
    result.month = static_cast<int>(static_cast<unsigned>(date.month()));
    result.day = static_cast<int>(static_cast<unsigned>(date.day()));
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest / 60 % 60);
    result.second = static_cast<int>(rest % 60);
    return result;
}

}  // namespace platform
