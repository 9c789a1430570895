#include "input/ClickGate.h"

#include "input/WindowPoints.h"

namespace input {

std::string_view RefusalName(ClickRefusal refusal) {
    switch (refusal) {
        case ClickRefusal::Passed:
            return "passed";
        case ClickRefusal::ButtonHeld:
            return "button-held";
        case ClickRefusal::WindowGone:
            return "window-gone";
        case ClickRefusal::WindowMoved:
            return "window-moved";
        case ClickRefusal::OutsideWindow:
            return "outside-window";
        case ClickRefusal::Covered:
            return "covered";
        case ClickRefusal::OwnWindow:
            return "own-window";
        case ClickRefusal::LandmarkLost:
            return "landmark-lost";
        case ClickRefusal::TargetChanged:
            return "target-changed";
        case ClickRefusal::NoInput:
            return "no-input";
    }
    return "unknown";
}

ClickRefusal ClickGate::Check(const ClickBasis& basis, platform::Point windowPoint,
                              platform::Point& screenPoint) const {
    // Where synthesised input reaches nothing (or would end the X server, as XWayland
    // without a seat does), a click would go blind: nothing is sent, not even the pointer.
    // Asked once per check: a seat does not come and go within one.
    if (!desktop_.CanSendInput()) {
        return ClickRefusal::NoInput;
    }
    platform::Point onScreen{};
    if (const ClickRefusal refusal = WindowChecks(basis, windowPoint, onScreen);
        refusal != ClickRefusal::Passed) {
        return refusal;
    }
    if (basis.confirm) {
        if (const ClickRefusal seen = basis.confirm(); seen != ClickRefusal::Passed) {
            return seen;
        }
        // The fresh look is the slowest step: a popup may have opened over the point, the
        // window moved or the user pressed a button while it ran. The press follows this
        // answer directly, so the cheap checks are the last word.
        platform::Point afterLook{};
        if (const ClickRefusal refusal = WindowChecks(basis, windowPoint, afterLook);
            refusal != ClickRefusal::Passed) {
            return refusal;
        }
        if (afterLook != onScreen) {
            return ClickRefusal::WindowMoved;
        }
    }
    screenPoint = onScreen;
    return ClickRefusal::Passed;
}

ClickRefusal ClickGate::WindowChecks(const ClickBasis& basis, platform::Point windowPoint,
                                     platform::Point& onScreen) const {
    // Any held button means the user is working with the mouse right now; a press of ours
    // would merge with theirs.
    if (desktop_.IsAnyButtonDown()) {
        return ClickRefusal::ButtonHeld;
    }
    if (basis.window == platform::kNoWindow) {
        return ClickRefusal::WindowGone;
    }
    const std::optional<platform::Rect> outer = desktop_.OuterRect(basis.window);
    if (!outer) {
        return ClickRefusal::WindowGone;
    }
    // Moved or resized since the frame was captured: the point was worked out for a window
    // that is no longer there.
    if (*outer != basis.outerRect) {
        return ClickRefusal::WindowMoved;
    }
    if (windowPoint.x < 0 || windowPoint.y < 0 || windowPoint.x >= outer->Width() ||
        windowPoint.y >= outer->Height()) {
        return ClickRefusal::OutsideWindow;
    }
    onScreen = {outer->left + windowPoint.x, outer->top + windowPoint.y};
    // The hit target: whatever top-level window is under the point receives the press, popups
    // and notifications (override-redirect windows) included.
    const platform::WindowId hit = TopLevelAncestor(desktop_, desktop_.WindowAt(onScreen));
    if (hit != basis.window) {
        if (hit != platform::kNoWindow && desktop_.IsOwnWindow(hit)) {
            return ClickRefusal::OwnWindow;
        }
        return ClickRefusal::Covered;
    }
    return ClickRefusal::Passed;
}

void RefusalTally::Add(ClickRefusal refusal) {
    const auto index = static_cast<std::size_t>(refusal);
    if (refusal != ClickRefusal::Passed && index < counts_.size()) {
        ++counts_[index];
    }
}

std::uint64_t RefusalTally::Count(ClickRefusal refusal) const {
    const auto index = static_cast<std::size_t>(refusal);
    return index < counts_.size() ? counts_[index] : 0;
}

std::uint64_t RefusalTally::Total() const {
    std::uint64_t total = 0;
    for (std::uint64_t count : counts_) {
        total += count;
    }
    return total;
}

}  // namespace input
