#pragma once

// Every draw of a hold enumerated one by one and categorised: the plain way, which the
// engine's counting is held against.

#include <algorithm>
#include <array>
#include <vector>

#include "engine/ExpectedReturn.h"

namespace enginetest {

using engine::DeckCard;
using engine::DrawTally;
using engine::FiveCards;
using engine::HoldMask;

/// A hold's draws from the rest of `deck`, each enumerated and categorised.
inline DrawTally EnumerateDraws(const std::vector<DeckCard>& deck,
                                const std::array<int, 5>& dealt,
                                HoldMask hold, int lowestPayingPair) {
    FiveCards hand{};
    int kept = 0;
    for (int i = 0; i < 5; ++i) {
        if ((hold >> i) & 1u) {
            hand[kept++] = deck[dealt[i]];
        }
    }
    std::vector<DeckCard> rest;
    for (int p = 0; p < static_cast<int>(deck.size()); ++p) {
        if (std::find(dealt.begin(), dealt.end(), p) == dealt.end()) {
            rest.push_back(deck[p]);
        }
    }
    DrawTally tally{};
    const int toDraw = 5 - kept;
    const int n = static_cast<int>(rest.size());
    if (toDraw > n) {
        return tally;
    }
    std::array<int, 5> index{0, 1, 2, 3, 4};
    while (true) {
        for (int i = 0; i < toDraw; ++i) {
            hand[kept + i] = rest[index[i]];
        }
        ++tally[static_cast<int>(engine::Categorise(hand, lowestPayingPair))];
        int i = toDraw - 1;
        while (i >= 0 && index[i] == n - toDraw + i) {
            --i;
        }
        if (i < 0) {
            break;
        }
        ++index[i];
        for (int j = i + 1; j < toDraw; ++j) {
            index[j] = index[j - 1] + 1;
        }
    }
    return tally;
}

}  // namespace enginetest
