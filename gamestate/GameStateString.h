#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screen {

/// Element ids: a position of the game state string, a rectangle of the element table and a
/// click target. As a click target, kEngineClickPoint means the engine's stored click point.
enum ElementId : int {
    SpareButton = 12,
    DialogButton = 13,
    PromptButton = 14,
    PlayAgain = 15,
    DealButton = 16,
    DrawButton = 17,
    BetMaxButton = 18,
    BetPerLineButton = 19,
    PickPhaseBanner = 21,
    kEngineClickPoint = 22,
};

/// Which elements of the game are on screen: exactly 23 characters, each 'X' (shown) or '.'.
/// Reading a position beyond the end throws std::invalid_argument; nothing else throws.
class GameStateString {
public:
    static constexpr std::size_t kLength = 23;
    static constexpr char kShown = 'X';
    static constexpr char kNotShown = '.';

    /// The base state text: 23 dots.
    GameStateString();

    /// Parses a 23-character text of 'X' and '.'; throws std::invalid_argument otherwise.
    static GameStateString FromText(std::string_view text);

    /// The character at `position`; throws std::invalid_argument past the end.
    char operator[](std::size_t position) const;
    /// Whether position `position` is 'X'; throws std::invalid_argument past the end.
    bool IsShown(std::size_t position) const;
    /// Writes 'X' or '.' at `position`; throws std::invalid_argument past the end.
    void Set(std::size_t position, bool shown);

    const std::string& Text() const { return text_; }

    friend bool operator==(const GameStateString&, const GameStateString&) = default;

private:
    static void CheckPosition(std::size_t position);

    std::string text_;
};

/// The screen reader's one persistent game state string. It comes into being the first time
/// the game area is located and is then only overwritten position by position; consumers get
/// copies.
class PersistentGameState {
public:
    /// Whether the string has been created (the area was located at least once).
    bool Exists() const { return exists_; }
    /// Creates the string from the base state text if it does not exist yet.
    void EnsureCreated();
    /// Writes one position; creates the string first if needed.
    void Set(std::size_t position, bool shown);
    /// A copy of the string, or of the base state text while it does not exist.
    GameStateString Copy() const { return state_; }

private:
    bool exists_ = false;
    GameStateString state_;
};

}  // namespace screen
