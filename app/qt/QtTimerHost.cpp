#include "app/qt/QtTimerHost.h"

namespace app {

QtTimerHost::QtTimerHost() = default;

QtTimerHost::~QtTimerHost() = default;

void QtTimerHost::Arm(unsigned timerId, unsigned periodMs) {
    std::unique_ptr<QTimer>& timer = timers_[timerId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, timerId] {
            if (handler_) {
                handler_(timerId);
            }
        });
    }
    // start() on a running timer stops it and starts it again with the new period.
    timer->start(static_cast<int>(periodMs));
}

void QtTimerHost::Kill(unsigned timerId) {
    const auto found = timers_.find(timerId);
    if (found != timers_.end()) {
        found->second->stop();
    }
}

bool QtTimerHost::IsArmed(unsigned timerId) const {
    const auto found = timers_.find(timerId);
    return found != timers_.end() && found->second->isActive();
}

void QtTimerHost::SetHandler(Handler handler) { handler_ = std::move(handler); }

unsigned QtTimerHost::PeriodMs(unsigned timerId) const {
    const auto found = timers_.find(timerId);
    if (found == timers_.end() || !found->second->isActive()) {
        return 0;
    }
    return static_cast<unsigned>(found->second->interval());
}

}  // namespace app
