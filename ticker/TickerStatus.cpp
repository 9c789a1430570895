#include "ticker/TickerStatus.h"

namespace ticker {

TickerState TickerStatus::State() const {
    std::lock_guard lock(mutex);
    return state;
}

void TickerStatus::SetState(TickerState newState) {
    {
        std::lock_guard lock(mutex);
        state = newState;
    }
    changed.notify_all();
}

void TickerStatus::Fail(std::string_view message) {
    {
        std::lock_guard lock(mutex);
        lastError = message;
        state = TickerState::Ended;
    }
    changed.notify_all();
}

std::string TickerStatus::LastError() const {
    std::lock_guard lock(mutex);
    return lastError;
}

void TickerStatus::ClearLastError() {
    std::lock_guard lock(mutex);
    lastError.clear();
}

void TickerStatus::Cancel() {
    std::lock_guard lock(cancelMutex);
    cancelled.store(true, std::memory_order_release);
}

bool TickerStatus::RunUnlessCancelled(const std::function<void()>& action) {
    std::lock_guard lock(cancelMutex);
    if (cancelled.load(std::memory_order_acquire)) {
        return false;
    }
    action();
    return true;
}

bool TickerStatus::WaitUntilSettled(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] {
        return state != TickerState::NotStarted && state != TickerState::Fetching;
    });
}

void TickerStatus::MarkThreadEnded() {
    {
        std::lock_guard lock(mutex);
        threadEnded = true;
    }
    changed.notify_all();
}

bool TickerStatus::WaitUntilThreadEnded(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return threadEnded; });
}

}  // namespace ticker
