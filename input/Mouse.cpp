#include "input/Mouse.h"

#include <utility>

#include "input/WindowPoints.h"

namespace input {
namespace {

using platform::MouseButton;

// Hold time of one press: 8 ms plus 0 to 7 ms, like a quick human click.
constexpr unsigned kMinButtonHoldMs = 8;
constexpr unsigned kButtonHoldJitterMs = 8;
// Pause between the two presses of a double click.
constexpr unsigned kDoubleClickGapMs = 10;

// A point along one side: from `low` up to `high` - 1, or `low` itself for an empty side.
int PointOnSide(int low, int high, int randomValue) {
    if (high <= low) {
        return low;
    }
    const auto length = static_cast<unsigned>(high) - static_cast<unsigned>(low);
    return static_cast<int>(static_cast<unsigned>(low) +
                            static_cast<unsigned>(randomValue) % length);
}

}  // namespace

Mouse::Mouse(platform::Desktop& desktop, platform::Clock& clock, PumpFunction pump,
             RandomSource random)
    : desktop_(desktop),
      clock_(clock),
      pump_(std::move(pump)),
      random_(std::move(random)),
      gate_(desktop) {}

int Mouse::NextRandom() {
    return random_ ? random_() : fallbackRandom_.Next();
}

namespace {

/// Desktop::BeginExclusive for a scope, ended on every way out of it.
class Exclusive {
public:
    explicit Exclusive(platform::Desktop& desktop) : desktop_(desktop) { desktop_.BeginExclusive(); }
    ~Exclusive() { desktop_.EndExclusive(); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    platform::Desktop& desktop_;
};

}  // namespace

ClickRefusal Mouse::ClickInRect(const ClickBasis& basis, const platform::Rect& windowRect,
                                MouseButton button, const ClickOptions& options) {
    MouseButton physical = button;
    if (button != MouseButton::Middle && desktop_.ButtonsSwapped()) {
        physical = button == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
    }
    const int x = PointOnSide(windowRect.left, windowRect.right, NextRandom());
    const int y = PointOnSide(windowRect.top, windowRect.bottom, NextRandom());
    platform::Point target{};
    // Once before the pointer leaves the user, so a refusal does not even move it ...
    if (const ClickRefusal refusal = gate_.Check(basis, {x, y}, target);
        refusal != ClickRefusal::Passed) {
        return Refuse(refusal, basis, {x, y});
    }
    const platform::Point userPointer = desktop_.CursorPos();
    MoveMouseTo(target.x, target.y);
    clock_.SleepMs(options.pressWaitMs);
    // ... and again right before each press: windows come and go while the pointer travels
    // and the press waits, and only the moment of the press counts.
    const int presses = options.doubleClick ? 2 : 1;
    ClickRefusal result = ClickRefusal::Passed;
    for (int press = 0; press < presses; ++press) {
        if (press > 0) {
            clock_.SleepMs(kDoubleClickGapMs);
        }
        platform::Point now{};
        {
            // The last look and the press as one: no window moves or appears in between.
            Exclusive exclusive(desktop_);
            result = gate_.Check(basis, {x, y}, now);
            if (result == ClickRefusal::Passed && now != target) {
                result = ClickRefusal::WindowMoved;
            }
            if (result == ClickRefusal::Passed) {
                PressAndRelease(physical);
            }
        }
        if (result != ClickRefusal::Passed) {
            Refuse(result, basis, {x, y});
            break;
        }
    }
    if (options.restoreCursor || result != ClickRefusal::Passed) {
        clock_.SleepMs(options.restoreWaitMs);
        MoveMouseTo(userPointer.x, userPointer.y);
    }
    return result;
}

ClickRefusal Mouse::Refuse(ClickRefusal refusal, const ClickBasis& basis, platform::Point point) {
    refusals_.Add(refusal);
    if (log_) {
        log_("click refused: " + std::string(RefusalName(refusal)) + " at window point " +
             std::to_string(point.x) + "," + std::to_string(point.y) + " of window " +
             std::to_string(basis.window));
    }
    return refusal;
}

void Mouse::PressAndRelease(MouseButton physical) {
    desktop_.SendButton(physical, true);
    clock_.SleepMs(kMinButtonHoldMs +
                   static_cast<unsigned>(NextRandom()) % kButtonHoldJitterMs);
    desktop_.SendButton(physical, false);
}

void Mouse::MoveMouseTo(int x, int y) {
    desktop_.MovePointer({x, y});
}

void Mouse::WaitResponsive(unsigned ms) {
    const std::uint32_t start = clock_.TickCountMs();
    // Each step sleeps at least 1 ms, so `ms` steps are enough on any working clock; the
    // limit keeps a clock that stands still from holding the thread for ever.
    const std::uint64_t maxSteps = 2ULL * ms + 16;
    for (std::uint64_t step = 0;
         step < maxSteps && static_cast<std::uint32_t>(clock_.TickCountMs() - start) < ms;
         ++step) {
        PumpMessages();
        clock_.SleepMs(1);
    }
}

void Mouse::PumpMessages() {
    if (pump_) {
        pump_();
    }
}

bool Mouse::IsMouseButtonDown(bool secondary) const {
    bool right = secondary;
    if (desktop_.ButtonsSwapped()) {
        right = !right;
    }
    return desktop_.IsButtonDown(right ? MouseButton::Right : MouseButton::Left);
}

bool Mouse::IsAnyButtonDown() const {
    return desktop_.IsAnyButtonDown();
}

}  // namespace input
