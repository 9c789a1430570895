#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace x11test {

/// Polls `condition` every `step` until it holds (true) or `limit` has passed (false): for
/// what another X client or the server does in its own time.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace x11test
