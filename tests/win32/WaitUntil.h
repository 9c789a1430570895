#pragma once

#include <chrono>
#include <thread>

namespace win32test {

/// Checks `predicate` every `step` until it holds or `limit` has passed; whether it held. For
/// what another process or thread does, which sends this one no event to wait on.
template <typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace win32test
