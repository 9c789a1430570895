#include "platform/SystemClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

std::uint32_t SystemClock::TickCountMs() const {
    using namespace std::chrono;
    const auto sinceStart = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(sinceStart.count());
}

LocalDateTime SystemClock::LocalNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r, not localtime: the ticker thread reads the time too.
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        return LocalDateTime{};
    }
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SystemClock::SleepMs(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
