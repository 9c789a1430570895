#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/TimerHost.h"

namespace app {

/// Window timers over Qt: one QTimer per id, delivered on the thread that owns the host (the
/// GUI thread). Re-arming restarts the period; a fired timer stays armed until killed.
class QtTimerHost : public platform::TimerHost {
public:
    QtTimerHost();
    ~QtTimerHost() override;

    void Arm(unsigned timerId, unsigned periodMs) override;
    void Kill(unsigned timerId) override;
    bool IsArmed(unsigned timerId) const override;
    void SetHandler(Handler handler) override;

    /// The period of an armed timer; 0 when it is not armed.
    unsigned PeriodMs(unsigned timerId) const;

private:
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
    Handler handler_;
};

}  // namespace app
