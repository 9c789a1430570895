#pragma once

#include <functional>
#include <string>

#include "input/ClickGate.h"
#include "input/Random.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Geometry.h"

namespace input {

/// How one ClickInRect behaves around the button press.
struct ClickOptions {
    /// Put the pointer back where the user left it after the click.
    bool restoreCursor = true;
    bool doubleClick = false;
    /// Pause before the pointer goes back (with restoreCursor).
    unsigned restoreWaitMs = 20;
    /// Pause between moving the pointer and pressing the button.
    unsigned pressWaitMs = 0;
};

/// Synthesised clicks, pointer moves, responsive pauses and the mouse-button test, over the
/// desktop. Main thread only: pauses pump the thread's messages, so timers and commands run
/// during them.
class Mouse {
public:
    /// Dispatches every message waiting for the thread and returns (the Qt application passes
    /// QCoreApplication::processEvents; tests pass VirtualTime::DeliverDue).
    using PumpFunction = std::function<void()>;
    /// Non-negative pseudo-random ints (see input::Random); an empty one uses a fixed seed.
    using RandomSource = std::function<int()>;
    /// Receives one line per refused click (the debug log).
    using LogFunction = std::function<void(const std::string&)>;

    Mouse(platform::Desktop& desktop, platform::Clock& clock, PumpFunction pump,
          RandomSource random);

    /// One click (or double click) at a random point of `windowRect`, given in window
    /// coordinates of basis.window: x in left ... right - 1, y in top ... bottom - 1. `button`
    /// is the user's button: Left means primary and Right secondary, exchanged for the
    /// physical ones when the user has swapped them; Middle is never exchanged. A side of zero
    /// or negative length is clicked at its left or top edge.
    ///
    /// Every press passes the click gate right before it is sent (for a double click, each
    /// press). A refused click sends no press, puts the pointer back if it was moved, is
    /// counted in Refusals() and logged, and its reason is returned; Passed means clicked.
    ClickRefusal ClickInRect(const ClickBasis& basis, const platform::Rect& windowRect,
                             platform::MouseButton button, const ClickOptions& options = {});

    /// Moves the pointer to a point in screen pixels.
    void MoveMouseTo(int x, int y);

    /// Returns after `ms` milliseconds of the clock, pumping messages and sleeping in 1 ms
    /// steps meanwhile. With 0 it returns at once without pumping.
    void WaitResponsive(unsigned ms);

    /// Dispatches every message waiting for the thread and returns.
    void PumpMessages();

    /// Whether the user's primary (secondary false) or secondary button is down right now,
    /// tested on the physical button that the swapped-buttons setting maps it to.
    bool IsMouseButtonDown(bool secondary) const;
    /// Whether any physical button (left, right or middle) is down right now: nothing is
    /// clicked while the user works with the mouse, whichever button they use.
    bool IsAnyButtonDown() const;

    /// Refused clicks of this run by reason.
    const RefusalTally& Refusals() const { return refusals_; }
    void SetLog(LogFunction log) { log_ = std::move(log); }

private:
    void PressAndRelease(platform::MouseButton physical);
    int NextRandom();
    ClickRefusal Refuse(ClickRefusal refusal, const ClickBasis& basis, platform::Point point);

    platform::Desktop& desktop_;
    platform::Clock& clock_;
    PumpFunction pump_;
    RandomSource random_;
    Random fallbackRandom_{1};
    ClickGate gate_;
    RefusalTally refusals_;
    LogFunction log_;
};

}  // namespace input
