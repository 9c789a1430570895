#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "engine/BestHold.h"
#include "engine/DealAnalysis.h"
#include "DrawEnumeration.h"

namespace {

using engine::DeckCard;
using engine::DrawTally;
using engine::FiveCards;
using engine::HoldMask;
using engine::PayTable;

// A small deck where every deal and every draw can be enumerated: three ranks of four suits
// (straights and royals one card short), an ace and one wild card.
std::vector<DeckCard> SmallDeck() {
    std::vector<DeckCard> deck;
    for (const int rank : {10, 11, 12}) {
        for (int suit = 0; suit < 4; ++suit) {
            deck.push_back(engine::NaturalCode(rank, suit));
        }
    }
    deck.push_back(engine::NaturalCode(engine::kAce, 2));
    deck.push_back(engine::kFirstWildCode);
    return deck;
}

double Return(const DrawTally& tally, const PayTable& table) {
    std::uint64_t draws = 0;
    double total = 0;
    for (int c = 0; c < engine::kHandCategoryCount; ++c) {
        draws += tally[c];
        total += static_cast<double>(tally[c]) * table.multipliers[c];
    }
    return draws == 0 ? -1.0 : total / static_cast<double>(draws);
}

// The table's counts come from inclusion and exclusion over precomputed sets; on the game's
// deck they must equal the counting of each hold's draws, for every hold of many deals.
TEST(DrawTable, AgreesWithTheDrawsOfEachHoldOnTheFullDeck) {
    const std::vector<DeckCard> deck = engine::FullDeck();
    const engine::DrawTable table(deck, 13);
    std::mt19937 random(314);
    std::vector<int> order(deck.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (int sample = 0; sample < 200; ++sample) {
        std::shuffle(order.begin(), order.end(), random);
        if (sample % 4 == 0) {  // two wild cards, rare in a plain deal
            order[std::find(order.begin(), order.end(), 52) - order.begin()] = order[0];
            order[std::find(order.begin() + 1, order.end(), 53) - order.begin()] = order[1];
            order[0] = 52;
            order[1] = 53;
        }
        const std::array<int, 5> dealt{order[0], order[1], order[2], order[3], order[4]};
        FiveCards codes{};
        for (int i = 0; i < 5; ++i) codes[i] = deck[dealt[i]];
        const auto tallies = table.HoldTallies(dealt);
        for (int hold = 0; hold < engine::kHoldCount; ++hold) {
            ASSERT_EQ(tallies[hold], engine::CountDraws(codes, static_cast<HoldMask>(hold), 13))
                << "sample " << sample << " hold " << hold;
        }
    }
}

// Every deal of the small deck played both ways by brute force: the same frequencies and
// returns as the analysis, for two pay rules.
TEST(AnalyseDeals, EqualsPlayingEveryDealOfASmallDeckByBruteForce) {
    const std::vector<DeckCard> deck = SmallDeck();
    const int n = static_cast<int>(deck.size());
    for (const int lowestPayingPair : {11, 14}) {
        PayTable table;
        table.lowestPayingPair = lowestPayingPair;
        std::array<double, engine::kHandCategoryCount> rules{};
        std::array<double, engine::kHandCategoryCount> best{};
        std::uint64_t deals = 0;
        std::array<int, 5> p{};
        for (p[0] = 0; p[0] < n; ++p[0])
            for (p[1] = p[0] + 1; p[1] < n; ++p[1])
                for (p[2] = p[1] + 1; p[2] < n; ++p[2])
                    for (p[3] = p[2] + 1; p[3] < n; ++p[3])
                        for (p[4] = p[3] + 1; p[4] < n; ++p[4]) {
                            std::array<DrawTally, engine::kHoldCount> tallies{};
                            engine::HoldReturns returns;
                            for (int hold = 0; hold < engine::kHoldCount; ++hold) {
                                tallies[hold] = enginetest::EnumerateDraws(deck, p, hold, lowestPayingPair);
                                returns.byHold[hold] = Return(tallies[hold], table);
                            }
                            FiveCards codes{};
                            for (int i = 0; i < 5; ++i) codes[i] = deck[p[i]];
                            const HoldMask rulesHold = engine::RulesHold(engine::HandOf(codes));
                            const HoldMask bestHold = engine::ChooseBestHold(returns, rulesHold);
                            for (const auto& [hold, into] :
                                 {std::pair{rulesHold, &rules}, std::pair{bestHold, &best}}) {
                                std::uint64_t draws = 0;
                                for (const auto count : tallies[hold]) draws += count;
                                for (int c = 0; c < engine::kHandCategoryCount; ++c) {
                                    (*into)[c] += static_cast<double>(tallies[hold][c]) /
                                                  static_cast<double>(draws);
                                }
                            }
                            ++deals;
                        }
        const engine::DealAnalysis analysis = engine::AnalyseDeals(deck, table, 2);
        ASSERT_EQ(analysis.deals, deals);
        for (int c = 0; c < engine::kHandCategoryCount; ++c) {
            EXPECT_NEAR(analysis.rules.frequency[c], rules[c] / deals, 1e-12)
                << "category " << c << ", pairs from " << lowestPayingPair;
            EXPECT_NEAR(analysis.best.frequency[c], best[c] / deals, 1e-12)
                << "category " << c << ", pairs from " << lowestPayingPair;
        }
        EXPECT_GE(analysis.best.expectedReturn, analysis.rules.expectedReturn);
    }
}

// Random hands played with each strategy land within three standard errors of the exact
// return; a fault that weighs deals or holds wrongly moves the exact figure away.
TEST(AnalyseDeals, ASimulationLandsWithinThreeStandardErrors) {
    std::vector<DeckCard> deck = SmallDeck();
    for (int suit = 0; suit < 4; ++suit) {
        deck.push_back(engine::NaturalCode(2, suit));
        deck.push_back(engine::NaturalCode(5, suit));
        deck.push_back(engine::NaturalCode(13, suit));
    }
    PayTable table;
    table.lowestPayingPair = 11;
    const engine::DealAnalysis exact = engine::AnalyseDeals(deck, table, 2);
    const engine::DrawTable draws(deck, table.lowestPayingPair);
    std::mt19937_64 random(2026);
    const int n = static_cast<int>(deck.size());
    std::vector<int> order(static_cast<std::size_t>(n));
    constexpr int kHands = 200000;
    for (const bool playBest : {false, true}) {
        double sum = 0;
        double squares = 0;
        for (int hand = 0; hand < kHands; ++hand) {
            for (int i = 0; i < n; ++i) order[i] = i;
            std::shuffle(order.begin(), order.end(), random);
            std::array<int, 5> dealt{order[0], order[1], order[2], order[3], order[4]};
            FiveCards codes{};
            for (int i = 0; i < 5; ++i) codes[i] = deck[dealt[i]];
            HoldMask hold = engine::RulesHold(engine::HandOf(codes));
            if (playBest) {
                const auto tallies = draws.HoldTallies(dealt);
                engine::HoldReturns returns;
                for (int h = 0; h < engine::kHoldCount; ++h) {
                    returns.byHold[h] = Return(tallies[h], table);
                }
                hold = engine::ChooseBestHold(returns, hold);
            }
            int next = 5;
            for (int i = 0; i < 5; ++i) {
                if (((hold >> i) & 1u) == 0) codes[i] = deck[order[next++]];
            }
            const double pay = table.multipliers[static_cast<int>(
                engine::Categorise(codes, table.lowestPayingPair))];
            sum += pay;
            squares += pay * pay;
        }
        const double mean = sum / kHands;
        const double error = std::sqrt((squares / kHands - mean * mean) / kHands);
        const double want = playBest ? exact.best.expectedReturn : exact.rules.expectedReturn;
        EXPECT_LE(std::fabs(mean - want), 3 * error)
            << (playBest ? "best" : "rules") << ": simulated " << mean << ", exact " << want;
    }
}

}  // namespace
