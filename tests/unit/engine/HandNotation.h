#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Card.h"

namespace engine::test {

/// Card x of the card at table position i (0-based) in hands built by HandFrom.
inline int CardX(int position) { return 100 + 20 * position; }
inline constexpr int kCardY = 300;

/// A hand in the hold notation ("AH KH QH JH 9H", "?? 5C* 7Dw", ranks 2-9, T/10, J, Q, K, A,
/// ?; suits C S H D ?; suffix * = held, w = wild). Card i sits at (CardX(i), kCardY).
inline Hand HandFrom(std::string_view text) {
    Hand hand;
    std::istringstream words{std::string(text)};
    std::string token;
    while (words >> token) {
        card each;
        std::size_t next = 1;
        if (token.rfind("10", 0) == 0) {
            each.rank = 10;
            next = 2;
        } else {
            const std::string ranks = "??23456789TJQKA";
            const std::size_t found = ranks.find(token[0], 1);
            if (token[0] == '?') {
                each.rank = kRankUnknown;
            } else if (found != std::string::npos) {
                each.rank = static_cast<int>(found);
            } else {
                throw std::invalid_argument("bad rank in " + token);
            }
        }
        const std::string suits = "?CSHD";
        const std::size_t suit = suits.find(token.at(next));
        if (suit == std::string::npos) {
            throw std::invalid_argument("bad suit in " + token);
        }
        each.suit = static_cast<int>(suit);
        for (char suffix : token.substr(next + 1)) {
            if (suffix == '*') {
                each.held = true;
            } else if (suffix == 'w') {
                each.wild = true;
            } else {
                throw std::invalid_argument("bad suffix in " + token);
            }
        }
        each.x = CardX(static_cast<int>(hand.size()));
        each.y = kCardY;
        hand.push_back(each);
    }
    return hand;
}

}  // namespace engine::test
