#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/BestHold.h"
#include "engine/DealAnalysis.h"
#include "engine/ExpectedReturn.h"
#include "DrawEnumeration.h"

namespace {

using engine::Categorise;
using engine::DeckCard;
using engine::FiveCards;
using engine::HandCategory;
using engine::PayTable;

/// "AS", "TD", "W" (a wild card; the first is 52, the second 53).
FiveCards Cards(const std::array<const char*, 5>& texts) {
    FiveCards hand{};
    int wilds = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string text = texts[i];
        if (text == "W") {
            hand[i] = static_cast<DeckCard>(engine::kFirstWildCode + wilds++);
            continue;
        }
        const std::string ranks = "23456789TJQKA";
        const std::string suits = "CSHD";
        hand[i] = engine::NaturalCode(static_cast<int>(ranks.find(text[0])) + 2,
                                      static_cast<int>(suits.find(text[1])));
    }
    return hand;
}

// --- the reference: the rules as the game states them, by brute force ------------------------

struct Natural {
    int rank;
    int suit;
};

int NaturalCategory(const std::vector<Natural>& hand, bool usedWild, int lowestPayingPair) {
    std::map<int, int> counts;
    for (const Natural& c : hand) {
        ++counts[c.rank];
    }
    std::vector<int> groups;
    for (const auto& [rank, count] : counts) {
        groups.push_back(count);
    }
    std::sort(groups.rbegin(), groups.rend());
    const bool flush = std::all_of(hand.begin(), hand.end(),
                                   [&](const Natural& c) { return c.suit == hand[0].suit; });
    std::vector<int> ranks;
    for (const auto& [rank, count] : counts) {
        ranks.push_back(rank);
    }
    bool straight = false;
    if (ranks.size() == 5) {
        straight = ranks[4] - ranks[0] == 4 || (ranks[4] == 14 && ranks[0] == 2 && ranks[3] == 5);
    }
    const bool royal = straight && flush && ranks[0] == 10;
    if (groups[0] == 5) return 1;
    if (royal) return usedWild ? 2 : 0;
    if (straight && flush) return 3;
    if (groups[0] == 4) return 4;
    if (groups[0] == 3 && groups[1] == 2) return 5;
    if (flush) return 6;
    if (straight) return 7;
    if (groups[0] == 3) return 8;
    if (groups[0] == 2 && groups[1] == 2) return 9;
    if (groups[0] == 2) {
        for (const auto& [rank, count] : counts) {
            if (count == 2 && rank >= lowestPayingPair) return 10;
        }
    }
    return 11;
}

/// Every wild card tried as every natural card, duplicates of cards in the hand included.
HandCategory ReferenceCategory(const FiveCards& hand, int lowestPayingPair) {
    std::vector<Natural> naturals;
    int wilds = 0;
    for (const DeckCard code : hand) {
        if (engine::IsWildCode(code)) {
            ++wilds;
        } else {
            naturals.push_back({engine::RankOfCode(code), engine::SuitIndexOfCode(code)});
        }
    }
    int best = 11;
    std::vector<Natural> deck;
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 2; rank <= 14; ++rank) {
            deck.push_back({rank, suit});
        }
    }
    const auto tryHand = [&](std::vector<Natural> full) {
        best = std::min(best, NaturalCategory(full, wilds > 0, lowestPayingPair));
    };
    if (wilds == 0) {
        tryHand(naturals);
    } else if (wilds == 1) {
        for (const Natural& a : deck) {
            auto full = naturals;
            full.push_back(a);
            tryHand(full);
        }
    } else {
        for (const Natural& a : deck) {
            for (const Natural& b : deck) {
                auto full = naturals;
                full.push_back(a);
                full.push_back(b);
                tryHand(full);
            }
        }
    }
    return static_cast<HandCategory>(best);
}

double ReferenceExpectedReturn(const FiveCards& dealt, engine::HoldMask hold,
                               const PayTable& table) {
    std::vector<DeckCard> kept;
    for (int i = 0; i < 5; ++i) {
        if ((hold >> i) & 1) {
            kept.push_back(dealt[i]);
        }
    }
    std::vector<DeckCard> rest;
    for (int code = 0; code < engine::kDeckSize; ++code) {
        if (std::find(dealt.begin(), dealt.end(), code) == dealt.end()) {
            rest.push_back(static_cast<DeckCard>(code));
        }
    }
    const std::size_t toDraw = 5 - kept.size();
    std::vector<bool> chosen(rest.size(), false);
    std::fill(chosen.begin(), chosen.begin() + static_cast<long>(toDraw), true);
    double total = 0;
    long draws = 0;
    do {
        FiveCards hand{};
        std::size_t n = 0;
        for (DeckCard c : kept) hand[n++] = c;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (chosen[i]) hand[n++] = rest[i];
        }
        total +=
            table.multipliers[static_cast<int>(ReferenceCategory(hand, table.lowestPayingPair))];
        ++draws;
    } while (std::prev_permutation(chosen.begin(), chosen.end()));
    return total / static_cast<double>(draws);
}

// --- categories -------------------------------------------------------------------------------

struct CategoryCase {
    std::array<const char*, 5> cards;
    HandCategory expected;
};

TEST(Categorise, NamedHandsIncludingWildCards) {
    const CategoryCase cases[] = {
        {{"AS", "KS", "QS", "JS", "TS"}, HandCategory::NaturalRoyalFlush},
        {{"AS", "KS", "QS", "JS", "W"}, HandCategory::WildRoyalFlush},
        {{"AS", "W", "QS", "W", "TS"}, HandCategory::WildRoyalFlush},
        {{"7C", "7D", "7H", "7S", "W"}, HandCategory::FiveOfAKind},
        {{"7C", "7D", "W", "7S", "W"}, HandCategory::FiveOfAKind},
        {{"AD", "AH", "W", "AS", "W"}, HandCategory::FiveOfAKind},
        {{"9H", "8H", "7H", "6H", "5H"}, HandCategory::StraightFlush},
        {{"AH", "2H", "3H", "4H", "W"}, HandCategory::StraightFlush},  // the wheel
        {{"9H", "W", "7H", "W", "5H"}, HandCategory::StraightFlush},
        {{"KH", "AH", "2H", "3H", "4H"}, HandCategory::Flush},  // no wrap-around
        {{"9C", "9D", "9H", "4S", "W"}, HandCategory::FourOfAKind},
        {{"9C", "9D", "W", "4S", "W"}, HandCategory::FourOfAKind},
        {{"9C", "9D", "4H", "4S", "W"}, HandCategory::FullHouse},
        {{"9C", "9D", "9H", "4S", "4D"}, HandCategory::FullHouse},
        {{"2D", "7D", "9D", "JD", "W"}, HandCategory::Flush},
        {{"2D", "7D", "W", "JD", "W"}, HandCategory::Flush},
        {{"5C", "6D", "7H", "W", "9S"}, HandCategory::Straight},
        {{"AC", "2D", "3H", "W", "W"}, HandCategory::Straight},
        {{"AC", "KD", "QH", "JS", "TC"}, HandCategory::Straight},
        {{"2C", "7D", "9H", "W", "W"}, HandCategory::ThreeOfAKind},
        {{"2C", "2D", "9H", "JS", "W"}, HandCategory::ThreeOfAKind},
        {{"2C", "2D", "9H", "9S", "KD"}, HandCategory::TwoPair},
        {{"KC", "KD", "9H", "4S", "2D"}, HandCategory::HighPair},
        {{"QC", "QD", "9H", "4S", "2D"}, HandCategory::Nothing},  // queens do not pay
        {{"KC", "8D", "9H", "4S", "W"}, HandCategory::HighPair},
        {{"QC", "8D", "9H", "3S", "W"}, HandCategory::Nothing},
        {{"2C", "8D", "9H", "4S", "KD"}, HandCategory::Nothing},
    };
    for (const CategoryCase& c : cases) {
        const FiveCards hand = Cards(c.cards);
        const std::string name = std::string(c.cards[0]) + " " + c.cards[1] + " " + c.cards[2] +
                                 " " + c.cards[3] + " " + c.cards[4];
        EXPECT_EQ(Categorise(hand, 13), c.expected) << name;
        EXPECT_EQ(ReferenceCategory(hand, 13), c.expected) << "reference: " << name;
    }
}

TEST(Categorise, AgreesWithTheBruteForceRulesOnRandomHands) {
    std::mt19937 random(20261213);
    std::array<DeckCard, engine::kDeckSize> deck{};
    for (int i = 0; i < engine::kDeckSize; ++i) deck[i] = static_cast<DeckCard>(i);
    // Hands with two wild cards are rare in a plain deal; half the samples force them in.
    for (int sample = 0; sample < 2000; ++sample) {
        std::shuffle(deck.begin(), deck.end(), random);
        FiveCards hand{};
        std::copy_n(deck.begin(), 5, hand.begin());
        if (sample % 2 == 1) {
            const bool hasA = std::find(hand.begin(), hand.end(), 52) != hand.end();
            const bool hasB = std::find(hand.begin(), hand.end(), 53) != hand.end();
            if (!hasA) hand[0] = 52;
            if (!hasB) hand[1] = hand[0] == 53 ? 52 : 53;
        }
        ASSERT_EQ(Categorise(hand, 13), ReferenceCategory(hand, 13)) << "sample " << sample;
    }
}

// --- expected returns ------------------------------------------------------------------------

TEST(ExpectedReturn, FourToARoyalByHand) {
    // Draws to AS KS QS JS: TS 250, two wild cards 50 each, the other eight spades a flush 5,
    // three tens a straight 3, three aces and three kings a paying pair 1, the rest nothing.
    const FiveCards dealt = Cards({"AS", "KS", "QS", "JS", "2C"});
    EXPECT_DOUBLE_EQ(engine::ExpectedReturn(dealt, 0b01111, PayTable{}),
                     (250 + 2 * 50 + 8 * 5 + 3 * 3 + 6 * 1) / 49.0);
}

TEST(ExpectedReturn, KeepingAllFivePaysTheHand) {
    const PayTable table;
    EXPECT_DOUBLE_EQ(engine::ExpectedReturn(Cards({"AS", "KS", "QS", "JS", "TS"}), 0b11111, table),
                     250.0);
    EXPECT_DOUBLE_EQ(engine::ExpectedReturn(Cards({"9C", "9D", "4H", "4S", "W"}), 0b11111, table),
                     7.0);
}

TEST(ExpectedReturn, AgreesWithTheBruteForceRulesOverEveryDraw) {
    const PayTable table;
    struct Case {
        std::array<const char*, 5> cards;
        engine::HoldMask hold;
    };
    const Case cases[] = {
        {{"AS", "KS", "W", "7D", "2C"}, 0b00111},
        {{"9H", "9D", "W", "W", "3C"}, 0b01111},
        {{"5C", "6C", "7C", "QD", "2H"}, 0b00111},
        {{"KH", "KD", "4S", "4C", "W"}, 0b11110},
    };
    for (const Case& c : cases) {
        const FiveCards dealt = Cards(c.cards);
        EXPECT_NEAR(engine::ExpectedReturn(dealt, c.hold, table),
                    ReferenceExpectedReturn(dealt, c.hold, table), 1e-12)
            << c.cards[0] << " hold " << int(c.hold);
    }
}

// The draws are counted in groups, not one by one; every category's count must still be
// exactly that of enumerating each draw, for every hold. The hands cover no, one and two wild
// cards, kept cards of one suit (where the one-suit draws are corrected) and of several, and
// pairs of every paying rank.
TEST(CountDraws, EqualsEveryDrawEnumeratedForAll32Holds) {
    std::vector<FiveCards> hands = {
        Cards({"AS", "KS", "QS", "JS", "TS"}), Cards({"AS", "KS", "W", "7D", "2C"}),
        Cards({"9H", "9D", "W", "W", "3C"}),   Cards({"5C", "6C", "7C", "8C", "W"}),
        Cards({"KH", "KD", "4S", "4C", "W"}),  Cards({"2D", "2H", "2S", "2C", "W"}),
        Cards({"AH", "2H", "3H", "4H", "5D"}), Cards({"W", "W", "TD", "JD", "QD"}),
    };
    std::mt19937 random(5413);
    std::array<DeckCard, engine::kDeckSize> deck{};
    for (int i = 0; i < engine::kDeckSize; ++i) deck[i] = static_cast<DeckCard>(i);
    for (int sample = 0; sample < 6; ++sample) {
        std::shuffle(deck.begin(), deck.end(), random);
        FiveCards hand{};
        std::copy_n(deck.begin(), 5, hand.begin());
        hands.push_back(hand);
    }
    for (const int lowestPayingPair : {13, 11}) {
        for (const FiveCards& dealt : hands) {
            for (int hold = 0; hold < engine::kHoldCount; ++hold) {
                // Holding nothing enumerates 1.9 million draws; once a pay rule is enough.
                if (hold == 0 && lowestPayingPair != 13) {
                    continue;
                }
                const auto mask = static_cast<engine::HoldMask>(hold);
                // In the full deck a card's position is its code.
                const std::array<int, 5> positions{dealt[0], dealt[1], dealt[2], dealt[3],
                                                   dealt[4]};
                ASSERT_EQ(engine::CountDraws(dealt, mask, lowestPayingPair),
                          enginetest::EnumerateDraws(engine::FullDeck(), positions, mask,
                                                     lowestPayingPair))
                    << "cards " << int(dealt[0]) << " " << int(dealt[1]) << " " << int(dealt[2])
                    << " " << int(dealt[3]) << " " << int(dealt[4]) << " hold " << hold
                    << ", pairs from " << lowestPayingPair;
            }
        }
    }
}

TEST(ExpectedReturn, APayTableChangesTheReturn) {
    PayTable table;
    const FiveCards dealt = Cards({"QS", "QD", "7H", "4C", "2D"});
    // A pair of queens kept pays nothing by itself under kings or better.
    const double kingsOrBetter = engine::ExpectedReturn(dealt, 0b00011, table);
    table.lowestPayingPair = 11;
    EXPECT_GT(engine::ExpectedReturn(dealt, 0b00011, table), kingsOrBetter + 0.5);
}

TEST(AllHoldReturns, FindsTheBestHoldOfAll32) {
    const PayTable table;
    const auto royal = engine::AllHoldReturns(Cards({"AS", "KS", "QS", "JS", "TS"}), table);
    EXPECT_EQ(royal.best, 0b11111);
    const auto fourToRoyal = engine::AllHoldReturns(Cards({"AS", "KS", "QS", "JS", "2C"}), table);
    EXPECT_EQ(fourToRoyal.best, 0b01111);
    for (int hold = 0; hold < engine::kHoldCount; ++hold) {
        EXPECT_LE(fourToRoyal.byHold[hold], fourToRoyal.byHold[fourToRoyal.best]) << hold;
    }
}

// --- the best hold ---------------------------------------------------------------------------

engine::HoldReturns Returns(std::initializer_list<std::pair<int, double>> values) {
    engine::HoldReturns returns;
    returns.byHold.fill(0.1);
    for (const auto& [hold, value] : values) {
        returns.byHold[hold] = value;
    }
    return returns;
}

TEST(ChooseBestHold, TiesGoToTheRulesThenToFewerCards) {
    struct Case {
        const char* name;
        engine::HoldReturns returns;
        engine::HoldMask rules;
        engine::HoldMask kept;
        engine::HoldMask expected;
    };
    const Case cases[] = {
        {"a single best", Returns({{0b00110, 2.0}}), 0b00001, 0, 0b00110},
        {"the rules among the best", Returns({{0b00110, 2.0}, {0b11100, 2.0}}), 0b11100, 0,
         0b11100},
        {"the rules not among the best: fewer cards", Returns({{0b01110, 2.0}, {0b10001, 2.0}}),
         0b00001, 0, 0b10001},
        {"equal size: the lower mask", Returns({{0b01100, 2.0}, {0b00011, 2.0}}), 0b10000, 0,
         0b00011},
        {"equal within rounding", Returns({{0b00111, 2.0}, {0b00011, 2.0 + 1e-15}}), 0b00111, 0,
         0b00111},
        {"held cards stay held", Returns({{0b00110, 2.0}, {0b00101, 1.5}}), 0b00001, 0b00001,
         0b00101},
        {"the rules' hold is kept only if it keeps the held cards",
         Returns({{0b00110, 2.0}, {0b10110, 2.0}}), 0b00110, 0b10000, 0b10110},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(engine::ChooseBestHold(c.returns, c.rules, c.kept)), int(c.expected))
            << c.name;
    }
}

TEST(EvaluateHolds, ChoosesTheHighestReturnAndKnowsTheRules) {
    const PayTable table;
    std::mt19937 random(77);
    std::array<DeckCard, engine::kDeckSize> deck{};
    for (int i = 0; i < engine::kDeckSize; ++i) deck[i] = static_cast<DeckCard>(i);
    for (int sample = 0; sample < 40; ++sample) {
        std::shuffle(deck.begin(), deck.end(), random);
        FiveCards dealt{};
        std::copy_n(deck.begin(), 5, dealt.begin());
        // The two wild cards are alike: a hand read from the table numbers them in order.
        int wilds = 0;
        for (DeckCard& code : dealt) {
            if (engine::IsWildCode(code)) {
                code = static_cast<DeckCard>(engine::kFirstWildCode + wilds++);
            }
        }
        const engine::Hand hand = engine::HandOf(dealt);
        ASSERT_EQ(engine::DeckCardsOf(hand), dealt);
        const auto choice = engine::EvaluateHolds(hand, table);
        ASSERT_TRUE(choice.has_value());
        const double best = *std::max_element(choice->returns.byHold.begin(),
                                              choice->returns.byHold.end());
        EXPECT_NEAR(choice->returns.byHold[choice->bestHold], best, 1e-12) << sample;
        EXPECT_LE(choice->returns.byHold[choice->rulesHold], best + 1e-12) << sample;
        EXPECT_EQ(choice->rulesHold, engine::RulesHold(hand)) << sample;
    }
    // A hand that cannot have been dealt is not evaluated.
    engine::Hand unread = engine::HandOf(Cards({"AS", "KS", "QS", "JS", "TS"}));
    unread[2].rank = engine::kRankUnknown;
    EXPECT_FALSE(engine::EvaluateHolds(unread, table).has_value());
    engine::Hand twice = engine::HandOf(Cards({"AS", "KS", "QS", "JS", "TS"}));
    twice[1] = twice[0];
    EXPECT_FALSE(engine::EvaluateHolds(twice, table).has_value());
}

TEST(CheckDealtCards, NamesTheFault) {
    EXPECT_FALSE(engine::CheckDealtCards(Cards({"AS", "KS", "QS", "JS", "W"})).has_value());
    EXPECT_EQ(engine::CheckDealtCards(FiveCards{1, 2, 3, 4, 60}),
              "card 5 is not a card of the deck");
    EXPECT_EQ(engine::CheckDealtCards(FiveCards{1, 2, 3, 2, 5}), "cards 2 and 4 are the same card");
}

}  // namespace
