#include "engine/DealAnalysis.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>

namespace engine {

namespace {

// Exact sums of weighted counts: up to 3.2 million deals times a weight below 2^64.
__extension__ typedef unsigned __int128 Wide;

std::uint64_t Gcd(std::uint64_t a, std::uint64_t b) {
    while (b != 0) {
        a = std::exchange(b, a % b);
    }
    return a;
}

FiveCards CodesOf(const std::vector<DeckCard>& deck, const std::array<int, 5>& positions) {
    FiveCards codes{};
    for (int i = 0; i < 5; ++i) {
        codes[i] = deck[static_cast<std::size_t>(positions[i])];
    }
    return codes;
}

/// One strategy's weighted category counts: each deal's draw tally scaled to a common
/// denominator, so that every deal weighs the same whatever its hold.
struct Accumulator {
    std::array<Wide, kHandCategoryCount> counts{};

    void Add(const DrawTally& tally, std::uint64_t weight) {
        for (int c = 0; c < kHandCategoryCount; ++c) {
            counts[c] += static_cast<Wide>(tally[c]) * weight;
        }
    }
    void Add(const Accumulator& other) {
        for (int c = 0; c < kHandCategoryCount; ++c) {
            counts[c] += other.counts[c];
        }
    }
    StrategyOutcome Outcome(Wide total, const PayTable& table) const {
        StrategyOutcome outcome;
        for (int c = 0; c < kHandCategoryCount; ++c) {
            outcome.frequency[c] = static_cast<double>(static_cast<long double>(counts[c]) /
                                                       static_cast<long double>(total));
            outcome.expectedReturn += outcome.frequency[c] * table.multipliers[c];
        }
        return outcome;
    }
};

}  // namespace

DrawTable::DrawTable(std::vector<DeckCard> deck, int lowestPayingPair)
    : deck_(std::move(deck)), lowestPayingPair_(lowestPayingPair) {
    const int n = static_cast<int>(deck_.size());
    if (n < 5) {
        throw std::invalid_argument("a deck of fewer than five cards");
    }
    binomial_.assign(static_cast<std::size_t>(n) + 1, {});
    for (int m = 0; m <= n; ++m) {
        binomial_[m][0] = 1;
        for (int k = 1; k <= 5; ++k) {
            binomial_[m][k] = m == 0 ? 0 : binomial_[m - 1][k - 1] + binomial_[m - 1][k];
        }
    }
    for (int k = 0; k < 5; ++k) {
        tallies_[k].assign(binomial_[n][k], DrawTally{});
    }

    // Hands of five that contain each set of four: one category per fifth card.
    std::array<int, 4> p{};
    FiveCards hand{};
    for (p[0] = 0; p[0] < n; ++p[0]) {
        for (p[1] = p[0] + 1; p[1] < n; ++p[1]) {
            for (p[2] = p[1] + 1; p[2] < n; ++p[2]) {
                for (p[3] = p[2] + 1; p[3] < n; ++p[3]) {
                    DrawTally& tally = tallies_[4][IndexOf(p.data(), 4)];
                    for (int i = 0; i < 4; ++i) {
                        hand[i] = deck_[p[i]];
                    }
                    for (int x = 0; x < n; ++x) {
                        if (x == p[0] || x == p[1] || x == p[2] || x == p[3]) {
                            continue;
                        }
                        hand[4] = deck_[x];
                        ++tally[static_cast<int>(Categorise(hand, lowestPayingPair_))];
                    }
                }
            }
        }
    }
    // Smaller sets from larger ones: a hand that contains a k-set contains 5 - k of its
    // (k + 1)-supersets, so summing over the supersets counts it 5 - k times.
    for (int k = 3; k >= 0; --k) {
        std::array<int, 5> set{};
        std::array<int, 5> grown{};
        // Walks the k-sets in the order of their index.
        for (int i = 0; i < k; ++i) {
            set[i] = i;
        }
        while (true) {
            DrawTally& tally = tallies_[k][IndexOf(set.data(), k)];
            for (int x = 0; x < n; ++x) {
                int at = 0;
                bool member = false;
                for (int i = 0; i < k; ++i) {
                    member = member || set[i] == x;
                }
                if (member) {
                    continue;
                }
                for (int i = 0; i < k; ++i) {
                    if (set[i] < x) {
                        grown[at++] = set[i];
                    }
                }
                grown[at++] = x;
                for (int i = 0; i < k; ++i) {
                    if (set[i] > x) {
                        grown[at++] = set[i];
                    }
                }
                const DrawTally& larger = tallies_[k + 1][IndexOf(grown.data(), k + 1)];
                for (int c = 0; c < kHandCategoryCount; ++c) {
                    tally[c] += larger[c];
                }
            }
            for (int c = 0; c < kHandCategoryCount; ++c) {
                tally[c] /= static_cast<std::uint64_t>(5 - k);
            }
            // The next k-set in increasing order.
            int i = k - 1;
            while (i >= 0 && set[i] == n - k + i) {
                --i;
            }
            if (i < 0) {
                break;
            }
            ++set[i];
            for (int j = i + 1; j < k; ++j) {
                set[j] = set[j - 1] + 1;
            }
        }
    }
}

DrawTable::~DrawTable() = default;

std::size_t DrawTable::IndexOf(const int* sortedPositions, int count) const {
    std::size_t index = 0;
    for (int i = 0; i < count; ++i) {
        index += binomial_[sortedPositions[i]][i + 1];
    }
    return index;
}

std::array<DrawTally, kHoldCount> DrawTable::HoldTallies(const std::array<int, 5>& dealt) const {
    // Hands containing each subset of the deal, by mask over the table positions.
    std::array<std::array<std::int64_t, kHandCategoryCount>, kHoldCount> counts{};
    for (int mask = 0; mask < kHoldCount; ++mask) {
        std::array<int, 5> positions{};
        int count = 0;
        for (int i = 0; i < 5; ++i) {
            if ((mask >> i) & 1) {
                positions[count++] = dealt[i];
            }
        }
        if (count == 5) {
            ++counts[mask][static_cast<int>(
                Categorise(CodesOf(deck_, dealt), lowestPayingPair_))];
            continue;
        }
        // Into increasing order (at most four: an insertion sort).
        for (int i = 1; i < count; ++i) {
            for (int j = i; j > 0 && positions[j - 1] > positions[j]; --j) {
                std::swap(positions[j - 1], positions[j]);
            }
        }
        const DrawTally& tally = tallies_[count][IndexOf(positions.data(), count)];
        for (int c = 0; c < kHandCategoryCount; ++c) {
            counts[mask][c] = static_cast<std::int64_t>(tally[c]);
        }
    }
    // Those that contain a hold and none of the other dealt cards: inclusion and exclusion
    // over the dealt cards not held, one card at a time.
    for (int bit = 0; bit < 5; ++bit) {
        for (int mask = 0; mask < kHoldCount; ++mask) {
            if ((mask >> bit) & 1) {
                continue;
            }
            for (int c = 0; c < kHandCategoryCount; ++c) {
                counts[mask][c] -= counts[mask | (1 << bit)][c];
            }
        }
    }
    std::array<DrawTally, kHoldCount> result{};
    for (int mask = 0; mask < kHoldCount; ++mask) {
        for (int c = 0; c < kHandCategoryCount; ++c) {
            result[mask][c] = static_cast<std::uint64_t>(counts[mask][c]);
        }
    }
    return result;
}

HoldReturns TallyReturns(const std::array<DrawTally, kHoldCount>& tallies, const PayTable& table) {
    HoldReturns returns;
    for (int hold = 0; hold < kHoldCount; ++hold) {
        returns.byHold[hold] = TallyReturn(tallies[hold], table);
    }
    return returns;
}

std::vector<DeckCard> FullDeck() {
    std::vector<DeckCard> deck(kDeckSize);
    std::iota(deck.begin(), deck.end(), DeckCard{0});
    return deck;
}

DealAnalysis AnalyseDeals(const std::vector<DeckCard>& deck, const PayTable& table,
                          unsigned threads, const std::function<void(double)>& progress,
                          const std::atomic<bool>* stop) {
    const DrawTable draws(deck, table.lowestPayingPair);
    const int n = static_cast<int>(deck.size());
    const int left = n - 5;  // cards to draw from

    // Each hold's draws, scaled to one common count so that every deal weighs the same.
    std::array<std::uint64_t, 6> drawCount{};
    std::uint64_t common = 1;
    for (int k = 0; k <= 5; ++k) {
        std::uint64_t c = 1;
        for (int i = 1; i <= k; ++i) {
            c = c * static_cast<std::uint64_t>(left - k + i) / static_cast<std::uint64_t>(i);
        }
        drawCount[k] = c;
        if (c != 0) {
            common = common / Gcd(common, c) * c;
        }
    }

    // Work comes in pairs of the deal's two lowest positions.
    std::vector<std::pair<int, int>> work;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            work.emplace_back(a, b);
        }
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> dealsDone{0};
    const std::uint64_t allDeals = [&] {
        std::uint64_t c = 1;
        for (int i = 1; i <= 5; ++i) {
            c = c * static_cast<std::uint64_t>(n - 5 + i) / static_cast<std::uint64_t>(i);
        }
        return c;
    }();

    const unsigned workers = std::max(1u, threads);
    std::vector<Accumulator> rules(workers);
    std::vector<Accumulator> best(workers);
    const auto run = [&](unsigned worker) {
        std::array<int, 5> p{};
        for (std::size_t item = next++; item < work.size(); item = next++) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                return;
            }
            p[0] = work[item].first;
            p[1] = work[item].second;
            std::uint64_t deals = 0;
            for (p[2] = p[1] + 1; p[2] < n; ++p[2]) {
                for (p[3] = p[2] + 1; p[3] < n; ++p[3]) {
                    for (p[4] = p[3] + 1; p[4] < n; ++p[4]) {
                        const std::array<DrawTally, kHoldCount> tallies = draws.HoldTallies(p);
                        const HoldReturns returns = TallyReturns(tallies, table);
                        const HoldMask rulesHold = RulesHold(HandOf(CodesOf(deck, p)));
                        const HoldMask bestHold = ChooseBestHold(returns, rulesHold);
                        const auto weight = [&](HoldMask hold) {
                            return common /
                                   drawCount[5 - std::popcount(static_cast<unsigned>(hold))];
                        };
                        rules[worker].Add(tallies[rulesHold], weight(rulesHold));
                        best[worker].Add(tallies[bestHold], weight(bestHold));
                        ++deals;
                    }
                }
            }
            const std::uint64_t done = dealsDone += deals;
            if (worker == 0 && progress) {
                progress(static_cast<double>(done) / static_cast<double>(allDeals));
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned worker = 1; worker < workers; ++worker) {
        helpers.emplace_back(run, worker);
    }
    run(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }

    Accumulator rulesTotal;
    Accumulator bestTotal;
    for (unsigned worker = 0; worker < workers; ++worker) {
        rulesTotal.Add(rules[worker]);
        bestTotal.Add(best[worker]);
    }
    DealAnalysis analysis;
    analysis.deals = dealsDone.load();
    const Wide total = static_cast<Wide>(analysis.deals) * common;
    analysis.rules = rulesTotal.Outcome(total, table);
    analysis.best = bestTotal.Outcome(total, table);
    return analysis;
}

}  // namespace engine
