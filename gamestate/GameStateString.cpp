#include "gamestate/GameStateString.h"

#include <stdexcept>

namespace screen {

GameStateString::GameStateString() : text_(kLength, kNotShown) {}

GameStateString GameStateString::FromText(std::string_view text) {
    if (text.size() != kLength) {
        throw std::invalid_argument("game state text must have 23 characters, got " +
                                    std::to_string(text.size()));
    }
    GameStateString state;
    for (std::size_t i = 0; i < kLength; ++i) {
        if (text[i] != kShown && text[i] != kNotShown) {
            throw std::invalid_argument("game state text holds '" + std::string(1, text[i]) +
                                        "' at position " + std::to_string(i));
        }
        state.text_[i] = text[i];
    }
    return state;
}

void GameStateString::CheckPosition(std::size_t position) {
    if (position >= kLength) {
        throw std::invalid_argument("game state position " + std::to_string(position) +
                                    " is beyond the end (0..22)");
    }
}

char GameStateString::operator[](std::size_t position) const {
    CheckPosition(position);
    return text_[position];
}

bool GameStateString::IsShown(std::size_t position) const {
    return (*this)[position] == kShown;
}

void GameStateString::Set(std::size_t position, bool shown) {
    CheckPosition(position);
    text_[position] = shown ? kShown : kNotShown;
}

void PersistentGameState::EnsureCreated() {
    if (!exists_) {
        state_ = GameStateString();
        exists_ = true;
    }
}

void PersistentGameState::Set(std::size_t position, bool shown) {
    EnsureCreated();
    state_.Set(position, shown);
}

}  // namespace screen
