#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/SkinGeometry.h"
#include "platform/Geometry.h"

namespace app {

/// What the hint display draws on each of its repaints, for every front end: the element
/// picture or the game's thumbnail, and the red mark at the hinted click, which blinks while
/// "Always hint" is on. Each NextFrame is one repaint; the blink and the mark's life move on
/// with it. The front end draws the frame and nothing else decides.
class HintFrames {
public:
    static constexpr int kHintPoints = 5;
    static constexpr int kEngineClickPointId = 22;
    static constexpr int kMarkOffset = 12;
    static constexpr int kBlinkLimit = 5;

    /// One repaint's pictures over the display's background.
    struct Frame {
        /// Nothing but the background: no game state yet.
        bool backgroundOnly = true;
        /// The element whose picture is drawn at skin::ElementPosition; -1: the game's
        /// thumbnail instead.
        int element = -1;
        /// Where the mark's top-left corner goes, one per mark drawn.
        std::vector<platform::Point> marks;
    };

    HintFrames() { hintPoints_.fill(skin::kNoPoint); }

    /// The game state string the next frames show.
    void SetState(std::string state) { state_ = std::move(state); }

    /// Turns the move's first id into hint point 0 (an empty move clears it). For the engine
    /// click point (22) `engineClickOnThumbnail` says where it falls on the thumbnail; it is
    /// asked only then.
    void SetMoves(const std::vector<int>& moves,
                  const std::function<platform::Point()>& engineClickOnThumbnail) {
        paintCount_ = 0;
        hintPoints_.fill(skin::kNoPoint);
        if (!moves.empty()) {
            const int first = moves.front();
            hintPoints_[0] = first == kEngineClickPointId
                                 ? (engineClickOnThumbnail ? engineClickOnThumbnail()
                                                           : skin::kNoPoint)
                                 : skin::ElementPosition(first);
        }
        // A new point starts its blinking with a drawn mark; the same point keeps the rhythm.
        if (hintPoints_ != previousHintPoints_) {
            blinkPhase_ = false;
        }
        previousHintPoints_ = hintPoints_;
    }

    /// The next repaint. A mark is drawn on every other repaint while `alwaysHint` is on
    /// (for a few repaints), else once.
    Frame NextFrame(bool alwaysHint) {
        Frame frame;
        if (state_.empty()) {
            return frame;
        }
        frame.backgroundOnly = false;
        const auto shows = [this](int id) {
            return static_cast<std::size_t>(id) < state_.size() &&
                   state_[static_cast<std::size_t>(id)] == 'X';
        };
        for (int id = 12; id <= 14 && frame.element < 0; ++id) {
            if (shows(id)) {
                frame.element = id;
            }
        }
        for (int id = 15; id <= 19 && frame.element < 0; ++id) {
            if (shows(id) && hintPoints_[0] == skin::ElementPosition(id)) {
                frame.element = id;
            }
        }
        for (platform::Point& point : hintPoints_) {
            if (point.x < 0 || point.y < 0) {
                continue;
            }
            if (!blinkPhase_ || !alwaysHint) {
                frame.marks.push_back({point.x - kMarkOffset, point.y - kMarkOffset});
            }
            if (paintCount_ > kBlinkLimit || !alwaysHint) {
                point = skin::kNoPoint;
            }
        }
        ++paintCount_;
        blinkPhase_ = !blinkPhase_;
        return frame;
    }

    const std::string& State() const { return state_; }
    const std::array<platform::Point, kHintPoints>& HintPoints() const { return hintPoints_; }
    bool BlinkPhase() const { return blinkPhase_; }
    int PaintCount() const { return paintCount_; }

private:
    std::string state_;
    std::array<platform::Point, kHintPoints> hintPoints_{};
    // The blink state: the next repaint draws the mark when false.
    bool blinkPhase_ = false;
    int paintCount_ = 0;
    std::array<platform::Point, kHintPoints> previousHintPoints_{};
};

}  // namespace app
