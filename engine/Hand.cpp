#include "engine/Hand.h"

#include <cstddef>
#include <utility>

namespace engine {
namespace {

// The heart of the group-rank search; `counts` says whether a card takes part at all.
template <typename Counts>
int LastGroupOf(const Hand& hand, int count, Counts counts) {
    int remembered = kRankUnknown;
    for (const card& candidate : hand) {
        int same = 0;
        if (counts(candidate)) {
            for (const card& other : hand) {
                if (other.rank == candidate.rank) {
                    ++same;
                }
            }
        }
        if (same == count) {
            remembered = candidate.rank;
        }
    }
    return remembered;
}

}  // namespace

void CopyHand(const Hand& source, Hand& destination) {
    destination.clear();
    for (const card& each : source) {
        destination.push_back(each);
    }
}

bool HandsDiffer(const Hand& a, const Hand& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].rank != b[i].rank || a[i].suit != b[i].suit || a[i].held != b[i].held) {
            return true;
        }
    }
    return false;
}

bool AnyHeldOfRank(const Hand& hand, int rank) {
    for (const card& each : hand) {
        if (each.held && each.rank == rank) {
            return true;
        }
    }
    return false;
}

int CountSuitFrom(const Hand& hand, int lowestRank, int suit) {
    int count = 0;
    for (const card& each : hand) {
        if (each.suit == suit && each.rank >= lowestRank) {
            ++count;
        }
    }
    return count;
}

bool HasCard(const Hand& hand, int rank, int suit) {
    for (const card& each : hand) {
        if (each.rank == rank && each.suit == suit) {
            return true;
        }
    }
    return false;
}

void SortAscending(std::span<int> values) {
    if (values.size() < 2) {
        return;
    }
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        std::size_t smallest = i;
        for (std::size_t j = i + 1; j < values.size(); ++j) {
            if (values[j] < values[smallest]) {
                smallest = j;
            }
        }
        std::swap(values[i], values[smallest]);
    }
}

int SuitWithAtLeast(const Hand& hand, int atLeast) {
    for (int suit = kClubs; suit <= kDiamonds; ++suit) {
        int count = 0;
        for (const card& each : hand) {
            if (each.suit == suit) {
                ++count;
            }
        }
        if (count >= atLeast) {
            return suit;
        }
    }
    return kSuitUnknown;
}

int GroupRank(const Hand& hand, int count) {
    return LastGroupOf(hand, count, [](const card&) { return true; });
}

int GroupRankExcluding(const Hand& hand, int count, int excludedRank) {
    return LastGroupOf(hand, count,
                       [excludedRank](const card& each) { return each.rank != excludedRank; });
}

int HighGroupRank(const Hand& hand, int count) {
    return LastGroupOf(hand, count, [](const card& each) { return each.rank >= kJack; });
}

}  // namespace engine
