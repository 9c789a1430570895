#pragma once

#include "platform/Clock.h"

namespace ticker {

/// The local date and time now as standard time: while daylight saving is in force, the
/// wall-clock time less the saving. Ticker periods are compared in this calendar.
platform::LocalDateTime LocalStandardTimeNow();

}  // namespace ticker
