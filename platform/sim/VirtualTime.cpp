#include "platform/sim/VirtualTime.h"

#include <algorithm>
#include <limits>

namespace sim {

VirtualTime::VirtualTime(std::uint32_t startTickMs, platform::LocalDateTime startLocal)
    : tickAtZeroMs_(startTickMs), localBase_(startLocal) {}

// --- clock -------------------------------------------------------------------------------------

std::uint32_t VirtualTime::TickCountMs() const {
    return static_cast<std::uint32_t>(tickAtZeroMs_ + nowMs_);
}

platform::LocalDateTime VirtualTime::LocalNow() const {
    const auto elapsedSeconds = static_cast<std::int64_t>((nowMs_ - localBaseMs_) / 1000);
    return platform::FromSecondsSinceEpoch(platform::ToSecondsSinceEpoch(localBase_) +
                                           elapsedSeconds);
}

void VirtualTime::SleepMs(unsigned ms) {
    nowMs_ += ms;
}

void VirtualTime::SetTickCount(std::uint32_t tickMs) {
    tickAtZeroMs_ = static_cast<std::uint32_t>(tickMs - static_cast<std::uint32_t>(nowMs_));
}

void VirtualTime::SetLocalNow(const platform::LocalDateTime& when) {
    localBase_ = when;
    localBaseMs_ = nowMs_;
}

// --- timers ------------------------------------------------------------------------------------

template <typename Entry>
void VirtualTime::Log(std::vector<Entry>& log, const Entry& entry) {
    if (log.size() < kMaxLogEntries) {
        log.push_back(entry);
    } else {
        ++droppedLogEntries_;
    }
}

void VirtualTime::Arm(unsigned timerId, unsigned periodMs) {
    // A 0 ms timer would be due again at once and could keep time from ever moving.
    const unsigned effectiveMs = std::max(periodMs, 1U);
    timers_[timerId] = Timer{periodMs, nowMs_ + effectiveMs, nextOrder_++};
    Log(requests_, TimerRequest{TimerRequest::Type::Arm, timerId, periodMs, nowMs_});
}

void VirtualTime::Kill(unsigned timerId) {
    timers_.erase(timerId);
    Log(requests_, TimerRequest{TimerRequest::Type::Kill, timerId, 0, nowMs_});
}

bool VirtualTime::IsArmed(unsigned timerId) const {
    return timers_.contains(timerId);
}

void VirtualTime::SetHandler(Handler handler) {
    handler_ = std::move(handler);
}

std::optional<std::uint64_t> VirtualTime::DueAt(unsigned timerId) const {
    const auto found = timers_.find(timerId);
    if (found == timers_.end()) {
        return std::nullopt;
    }
    return found->second.dueMs;
}

std::optional<unsigned> VirtualTime::PeriodOf(unsigned timerId) const {
    const auto found = timers_.find(timerId);
    if (found == timers_.end()) {
        return std::nullopt;
    }
    return found->second.periodMs;
}

const std::pair<const unsigned, VirtualTime::Timer>* VirtualTime::NextDue(
    std::uint64_t limitMs) const {
    const std::pair<const unsigned, Timer>* best = nullptr;
    for (const auto& entry : timers_) {
        if (entry.second.dueMs > limitMs) {
            continue;
        }
        if (best == nullptr || entry.second.dueMs < best->second.dueMs ||
            (entry.second.dueMs == best->second.dueMs && entry.second.order < best->second.order)) {
            best = &entry;
        }
    }
    return best;
}

void VirtualTime::Deliver(unsigned timerId) {
    // Reschedule before the handler runs, so a handler that kills or re-arms its own timer
    // has the last word, and a nested pump sees a consistent table.
    Timer& timer = timers_.at(timerId);
    timer.dueMs = nowMs_ + std::max(timer.periodMs, 1U);
    timer.order = nextOrder_++;
    Log(deliveries_, TimerDelivery{timerId, nowMs_});
    if (handler_) {
        // A copy, so a handler that replaces the handler does not destroy itself mid-call.
        const Handler handler = handler_;
        handler(timerId);
    }
}

bool VirtualTime::DeliverUntil(std::uint64_t limitMs, const char* caller) {
    lastFailure_.clear();
    for (std::size_t delivered = 0;; ++delivered) {
        const auto* next = NextDue(limitMs);
        if (next == nullptr) {
            return true;
        }
        if (delivered >= deliveryLimit_) {
            lastFailure_ = std::string("VirtualTime::") + caller + ": gave up after " +
                           std::to_string(delivered) + " timer deliveries at " +
                           std::to_string(nowMs_) + " ms; timer " +
                           std::to_string(next->first) + " is still due";
            return false;
        }
        nowMs_ = std::max(nowMs_, next->second.dueMs);
        Deliver(next->first);
    }
}

bool VirtualTime::AdvanceBy(std::uint64_t ms) {
    const std::uint64_t targetMs =
        ms > std::numeric_limits<std::uint64_t>::max() - nowMs_
            ? std::numeric_limits<std::uint64_t>::max()
            : nowMs_ + ms;
    if (!DeliverUntil(targetMs, "AdvanceBy")) {
        return false;
    }
    // A handler that slept may already have carried time past the target.
    nowMs_ = std::max(nowMs_, targetMs);
    return true;
}

bool VirtualTime::AdvanceTo(std::uint64_t nowMs) {
    return AdvanceBy(nowMs > nowMs_ ? nowMs - nowMs_ : 0);
}

bool VirtualTime::DeliverDue() {
    return DeliverUntil(nowMs_, "DeliverDue");
}

void VirtualTime::ClearLogs() {
    requests_.clear();
    deliveries_.clear();
    droppedLogEntries_ = 0;
}

}  // namespace sim
