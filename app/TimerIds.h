#pragma once

namespace app {

/// The main window's timers. Periods are fixed; see PlayCycle for what each one does.
enum TimerId : unsigned {
    kTrayTimer = 103,
    kMonitorTimer = 104,
    kAutoPlayTimer = 105,
    kPlayTimeTimer = 106,
    kClockTimer = 107,
    kClockEnableTimer = 108,
    kForegroundTimer = 109,
    kHintWaitTimer = 110,
    kStepWaitTimer = 112,
};

inline constexpr unsigned kMonitorPeriodMs = 500;
inline constexpr unsigned kAutoPlayFirstStepMs = 500;
inline constexpr unsigned kPlaySpeedUnitMs = 301;  ///< every automatic pause is PlaySpeed x this
inline constexpr unsigned kClockPeriodMs = 1000;
inline constexpr unsigned kClockEnableDelayMs = 60000;
inline constexpr unsigned kForegroundPeriodMs = 500;
inline constexpr unsigned kForegroundGraceMs = 3000;
inline constexpr unsigned kSolverPollMs = 20;
inline constexpr unsigned kTrayDelayMs = 100;

}  // namespace app
