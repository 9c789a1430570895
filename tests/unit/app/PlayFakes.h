#pragma once

// Scriptable stand-ins for the screen reader, engine, display and main window, recording
// every call the play cycle makes so tests can check its effects in order.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/PlayPorts.h"

namespace app::testing {

inline screen::GameStateString State(const char* text) {
    return screen::GameStateString::FromText(text);
}

/// The table between hands: bet buttons and the deal label shown.
inline const char* kBetweenHands = "...............XX.XX...";
/// A hand in progress: the draw label shown.
inline const char* kInHand = ".................X.....";

class FakeScreen : public ScreenReaderPort {
public:
    // Scripted answers.
    bool hasGameWindow = true;
    bool areaLocated = true;
    bool locateSucceeds = true;
    bool gameForeground = true;
    bool zoomResetPending = false;
    bool leftThird = false;
    std::deque<int> tokenReads;  ///< consumed one per ReadTokens; the last one repeats
    screen::GameStateString state;

    // Recorded calls.
    int readCount = 0;
    int locateCount = 0;
    int bringToFrontCount = 0;
    std::vector<Move> clicked;

    screen::GameStateString ReadGameState() override {
        ++readCount;
        return areaLocated ? state : screen::GameStateString();
    }
    bool LocateGameArea() override {
        ++locateCount;
        if (locateSucceeds) {
            areaLocated = true;
        }
        return areaLocated;
    }
    bool HasGameWindow() const override { return hasGameWindow; }
    bool IsAreaLocated() const override { return areaLocated; }
    bool IsGameForeground() const override { return areaLocated && gameForeground; }
    void BringGameToFront() override {
        ++bringToFrontCount;
        gameForeground = true;
    }
    bool PlayClickTargets(const Move& move) override {
        clicked.push_back(move);
        return true;
    }
    int ReadTokens() override {
        if (tokenReads.empty()) {
            return 0;
        }
        const int value = tokenReads.front();
        if (tokenReads.size() > 1) {
            tokenReads.pop_front();
        }
        return value;
    }
    bool IsZoomResetPending() const override { return zoomResetPending; }
    bool IsLeftThird() const override { return leftThird; }
};

class FakeEngine : public EnginePort {
public:
    Move nextMove;                    ///< returned by every NextMove
    bool startsSolve = false;         ///< NextMove sets thinking and returns an empty move
    bool thinking = false;
    platform::Point clickPoint{-1, -1};
    std::vector<screen::GameStateString> asked;

    Move NextMove(const screen::GameStateString& state) override {
        asked.push_back(state);
        if (startsSolve) {
            thinking = true;
            return {};
        }
        return nextMove;
    }
    bool IsThinking() const override { return thinking; }
    platform::Point ClickPoint() const override { return clickPoint; }

    /// What the solver thread does when it finishes.
    void FinishSolve(platform::Point point) {
        clickPoint = point;
        thinking = false;
    }
};

class RecordingDisplay : public DisplayPort {
public:
    std::vector<screen::GameStateString> states;
    std::vector<Move> moves;
    void SetState(const screen::GameStateString& state) override { states.push_back(state); }
    void SetMoves(const Move& move) override { moves.push_back(move); }
};

class RecordingWindow : public MainWindowPort {
public:
    std::map<int, std::string> lines;
    std::vector<std::pair<int, std::string>> writes;
    std::vector<bool> autoPlayLooks;
    std::vector<bool> collapseLooks;
    platform::Point autoPlayButtonAt{-1000, -1000};
    bool displayVisible = true;
    int buttonsOffset = 0;
    bool showHintEnabled = true;
    std::string collapseText = "Collapse";
    int hiddenToTray = 0;

    void SetText(int line, const std::string& text) override {
        lines[line] = text;
        writes.emplace_back(line, text);
    }
    void SetAutoPlayLook(bool running) override { autoPlayLooks.push_back(running); }
    bool IsAutoPlayButtonAt(platform::Point screen) const override {
        return screen == autoPlayButtonAt;
    }
    void HideToTray() override { ++hiddenToTray; }
    void SetDisplayVisible(bool visible) override { displayVisible = visible; }
    void ShiftButtonsAndBottom(int dy) override { buttonsOffset += dy; }
    void SetShowHintEnabled(bool enabled) override { showHintEnabled = enabled; }
    void SetCollapseText(const std::string& text) override { collapseText = text; }
    void SetCollapseLook(bool expanded) override { collapseLooks.push_back(expanded); }
};

}  // namespace app::testing
