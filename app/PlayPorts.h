#pragma once

#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "gamestate/GameStateString.h"

namespace app {

/// A move: element ids to click in order (22 = the engine click point). Often empty.
using Move = std::vector<int>;

/// What the play cycle needs of the screen reader.
class ScreenReaderPort {
public:
    virtual ~ScreenReaderPort() = default;
    /// The game state string of this moment; never fails (23 dots when the game is lost).
    virtual screen::GameStateString ReadGameState() = 0;
    /// Searches for the game window and the game area; whether the area is located.
    virtual bool LocateGameArea() = 0;
    virtual bool HasGameWindow() const = 0;
    virtual bool IsAreaLocated() const = 0;
    /// The area is located and the game window is the foreground window.
    virtual bool IsGameForeground() const = 0;
    virtual void BringGameToFront() = 0;
    /// Clicks the element ids in order with the play-speed pauses between them; true.
    virtual bool PlayClickTargets(const Move& move) = 0;
    /// The token count the game shows (negative when the text reads so).
    virtual int ReadTokens() = 0;
    /// A newly chosen game window is waiting for its zoom reset.
    virtual bool IsZoomResetPending() const = 0;
    /// The area was last confirmed through an anchor bar in the left third of the window.
    virtual bool IsLeftThird() const = 0;
};

/// What the play cycle needs of the engine.
class EnginePort {
public:
    virtual ~EnginePort() = default;
    /// The next move for a game state string; empty while a solve has just been started.
    virtual Move NextMove(const screen::GameStateString& state) = 0;
    /// Whether the solver thread is searching (acquire read of the thinking flag).
    virtual bool IsThinking() const = 0;
    /// The engine click point in window coordinates; a negative coordinate means none.
    /// Read only after IsThinking() returned false.
    virtual platform::Point ClickPoint() const = 0;
};

/// What the play cycle needs of the hint display.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    virtual void SetState(const screen::GameStateString& state) = 0;
    /// Draws the hint mark of the move's first id; an empty move clears it.
    virtual void SetMoves(const Move& move) = 0;
};

/// What the play cycle needs of the main window itself.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    /// Replaces status line `line` (0..4) and repaints it.
    virtual void SetText(int line, const std::string& text) = 0;
    /// AutoPlay running: Stop look, Show Hint and Play Hint disabled; off: Autoplay look,
    /// Show Hint enabled when expanded, Play Hint enabled. Repaints the window.
    virtual void SetAutoPlayLook(bool running) = 0;
    /// Whether the AutoPlay button is the control under a screen point (the mouse-hold stop
    /// never fires while the user holds the button on it).
    virtual bool IsAutoPlayButtonAt(platform::Point screen) const = 0;
    /// Hides the main window and shows the notification-area icon.
    virtual void HideToTray() = 0;

    // Collapse/Expand: the window's share of the command; the geometry is the window's own.
    /// Shows or hides the hint display.
    virtual void SetDisplayVisible(bool visible) = 0;
    /// Moves the four command buttons and the window's bottom edge by `dy` pixels.
    virtual void ShiftButtonsAndBottom(int dy) = 0;
    virtual void SetShowHintEnabled(bool enabled) = 0;
    /// The caption of the Collapse/Expand control ("Collapse" or "Expand").
    virtual void SetCollapseText(const std::string& text) = 0;
    /// Collapse or Expand images on the Collapse/Expand button; repaints the window.
    virtual void SetCollapseLook(bool expanded) = 0;
};

}  // namespace app
