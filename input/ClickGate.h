#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Desktop.h"
#include "platform/Geometry.h"

namespace input {

/// Why a click was not pressed; Passed when every check passed.
enum class ClickRefusal : int {
    Passed = 0,
    ButtonHeld,     ///< the user holds a mouse button (any of the three)
    WindowGone,     ///< the game window no longer exists, so its point has no place on screen
    WindowMoved,    ///< the game window's rectangle is not the one of the frame that was read
    OutsideWindow,  ///< the point does not lie on the game window
    Covered,        ///< another program's window (a popup included) is under the point
    OwnWindow,      ///< the companion's own window is under the point
    LandmarkLost,   ///< a fresh look no longer shows the landmark where the area was located
    TargetChanged,  ///< a fresh look no longer shows the element the decision was made for
    NoInput,        ///< synthesised input cannot reach the game (Desktop::CanSendInput)
};
inline constexpr int kClickRefusalCount = 10;

/// A short, stable name for logs and reports ("covered", "window-moved", ...).
std::string_view RefusalName(ClickRefusal refusal);

/// What a click's decision was read from: the game window and its outer rectangle at the
/// moment the frame was captured, and a fresh look at the game that says whether it still
/// shows what was read.
struct ClickBasis {
    platform::WindowId window = platform::kNoWindow;
    /// Screen coordinates, right and bottom exclusive, as Desktop::OuterRect gives it.
    platform::Rect outerRect;
    /// Re-captures a small part of the game and answers Passed when it still shows what the
    /// decision was read from, else the refusal. Empty: only the window checks apply.
    std::function<ClickRefusal()> confirm;
};

/// The one gate every synthesised press passes just before it is sent: the desktop's
/// counterpart of a browser driver's actionability checks (visible, stable, hit target).
/// Cheap checks come first, so a refusal costs little; then the fresh look at the game, then
/// the cheap checks once more, so nothing that changed during the look is pressed on.
class ClickGate {
public:
    explicit ClickGate(const platform::Desktop& desktop) : desktop_(desktop) {}

    /// Whether a press at `windowPoint` (window coordinates of basis.window) may be sent now.
    /// On Passed, `screenPoint` is where the pointer must go; otherwise it is left unchanged.
    /// Never falls back to using window coordinates as screen coordinates.
    ClickRefusal Check(const ClickBasis& basis, platform::Point windowPoint,
                       platform::Point& screenPoint) const;

private:
    /// The button state, the window's existence and rectangle, and the hit target at the
    /// point; on Passed, `onScreen` is the point in screen coordinates.
    ClickRefusal WindowChecks(const ClickBasis& basis, platform::Point windowPoint,
                              platform::Point& onScreen) const;

    const platform::Desktop& desktop_;
};

/// Refusals counted by reason over a run.
class RefusalTally {
public:
    void Add(ClickRefusal refusal);
    std::uint64_t Count(ClickRefusal refusal) const;
    std::uint64_t Total() const;

private:
    std::array<std::uint64_t, kClickRefusalCount> counts_{};
};

}  // namespace input
