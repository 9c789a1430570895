#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/TimerHost.h"

namespace sim {

/// One Arm or Kill request as the timer host received it.
struct TimerRequest {
    enum class Type { Arm, Kill };
    Type type = Type::Arm;
    unsigned timerId = 0;
    unsigned periodMs = 0;  ///< as asked for (0 stays 0 here); 0 for Kill
    std::uint64_t atMs = 0;  ///< virtual time of the request (VirtualTime::NowMs)
    friend bool operator==(const TimerRequest&, const TimerRequest&) = default;
};

/// One timer tick handed to the handler.
struct TimerDelivery {
    unsigned timerId = 0;
    std::uint64_t atMs = 0;
    friend bool operator==(const TimerDelivery&, const TimerDelivery&) = default;
};

/// Virtual milliseconds and window timers for tests. Nothing happens until the test moves
/// time: AdvanceBy/AdvanceTo deliver every timer that falls due on the way, each at its due
/// time; SleepMs moves time without delivering (a sleeping thread gets no messages);
/// DeliverDue delivers what is already due (what pumping messages does).
///
/// Timers behave like window timers: arming restarts the period; a delivered timer is due
/// again one period after its delivery, so missed periods are not caught up; ties go to the
/// timer (re)scheduled first. A 0 ms period counts as 1 ms. Handlers may arm, kill, sleep and
/// pump (nested DeliverDue) while being delivered.
class VirtualTime : public platform::Clock, public platform::TimerHost {
public:
    /// Deliveries allowed per AdvanceBy/AdvanceTo/DeliverDue call before it gives up.
    static constexpr std::size_t kDefaultDeliveryLimit = 10'000'000;
    /// Entries kept in each log; later ones are counted in DroppedLogEntries().
    static constexpr std::size_t kMaxLogEntries = 1'000'000;

    /// `startTickMs` is the tick count at virtual time 0 (set it near 2^32 to test wrapping);
    /// `startLocal` is the local date and time at virtual time 0.
    explicit VirtualTime(std::uint32_t startTickMs = 0,
                         platform::LocalDateTime startLocal = {2024, 1, 1, 12, 0, 0});

    // --- platform::Clock ---------------------------------------------------------------------
    std::uint32_t TickCountMs() const override;
    /// The local date-time set last plus the whole seconds elapsed since then.
    platform::LocalDateTime LocalNow() const override;
    /// Advances the clock without delivering any timer.
    void SleepMs(unsigned ms) override;

    // --- platform::TimerHost -----------------------------------------------------------------
    void Arm(unsigned timerId, unsigned periodMs) override;
    void Kill(unsigned timerId) override;
    bool IsArmed(unsigned timerId) const override;
    void SetHandler(Handler handler) override;

    // --- control surface ---------------------------------------------------------------------
    /// Virtual milliseconds since construction; never wraps.
    std::uint64_t NowMs() const { return nowMs_; }
    /// Makes TickCountMs() read `tickMs` now; later ticks count on from there.
    void SetTickCount(std::uint32_t tickMs);
    /// Makes LocalNow() read `when` now; later readings add the elapsed whole seconds.
    void SetLocalNow(const platform::LocalDateTime& when);

    /// Moves time forward by `ms`, delivering due timers in order. False (with LastFailure())
    /// when the delivery limit was reached; time then stays at the last delivery.
    bool AdvanceBy(std::uint64_t ms);
    /// AdvanceBy up to virtual time `nowMs`; a time in the past only delivers what is due.
    bool AdvanceTo(std::uint64_t nowMs);
    /// Delivers the timers due at the moment of the call, in order; the time does not move.
    /// False (with LastFailure()) when the delivery limit was reached.
    bool DeliverDue();

    /// Virtual time at which an armed timer is next due; empty when it is not armed.
    std::optional<std::uint64_t> DueAt(unsigned timerId) const;
    /// Period an armed timer was given (as asked for, 0 included); empty when not armed.
    std::optional<unsigned> PeriodOf(unsigned timerId) const;

    const std::vector<TimerRequest>& Requests() const { return requests_; }
    const std::vector<TimerDelivery>& Deliveries() const { return deliveries_; }
    void ClearLogs();
    std::size_t DroppedLogEntries() const { return droppedLogEntries_; }

    void SetDeliveryLimit(std::size_t limit) { deliveryLimit_ = limit; }
    /// Why the last Advance/DeliverDue call failed; empty after a successful one.
    const std::string& LastFailure() const { return lastFailure_; }

private:
    struct Timer {
        unsigned periodMs = 0;
        std::uint64_t dueMs = 0;
        std::uint64_t order = 0;  ///< breaks ties between timers due at the same time
    };

    /// The armed timer due first at or before `limitMs`, or nullptr.
    const std::pair<const unsigned, Timer>* NextDue(std::uint64_t limitMs) const;
    /// Delivers timers due at or before `limitMs`, moving time up to each due time.
    bool DeliverUntil(std::uint64_t limitMs, const char* caller);
    void Deliver(unsigned timerId);
    template <typename Entry>
    void Log(std::vector<Entry>& log, const Entry& entry);

    std::uint64_t nowMs_ = 0;
    std::uint32_t tickAtZeroMs_ = 0;  ///< tick count at virtual time 0, wrapping
    platform::LocalDateTime localBase_;
    std::uint64_t localBaseMs_ = 0;

    std::map<unsigned, Timer> timers_;
    std::uint64_t nextOrder_ = 0;
    Handler handler_;

    std::vector<TimerRequest> requests_;
    std::vector<TimerDelivery> deliveries_;
    std::size_t droppedLogEntries_ = 0;
    std::size_t deliveryLimit_ = kDefaultDeliveryLimit;
    std::string lastFailure_;
};

}  // namespace sim
