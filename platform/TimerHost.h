#pragma once

#include <functional>

namespace platform {

/// Window timers by integer id, delivered to one handler on the main thread.
/// Arming an armed timer restarts its period; a fired timer stays armed until killed.
class TimerHost {
public:
    using Handler = std::function<void(unsigned timerId)>;

    virtual ~TimerHost() = default;

    /// Arms (or re-arms, restarting the period) timer `timerId`.
    virtual void Arm(unsigned timerId, unsigned periodMs) = 0;
    /// Stops timer `timerId`; killing a timer that is not armed does nothing.
    virtual void Kill(unsigned timerId) = 0;
    /// Whether timer `timerId` is armed.
    virtual bool IsArmed(unsigned timerId) const = 0;
    /// Sets the one handler that receives every timer's ticks.
    virtual void SetHandler(Handler handler) = 0;
};

}  // namespace platform
