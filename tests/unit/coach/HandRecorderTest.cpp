#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coach/HandRecorder.h"

namespace {

using coach::Observation;
using Phase = coach::Observation::Phase;

/// "AS", "TD", "W"; a trailing '*' shows the hold marker.
engine::Hand Read(const std::vector<std::string>& texts) {
    engine::Hand hand;
    const std::string ranks = "23456789TJQKA";
    const std::string suits = "CSHD";
    for (const std::string& text : texts) {
        engine::card c;
        c.held = text.back() == '*';
        if (text[0] == 'W') {
            c.wild = true;
        } else if (text[0] != '?') {
            c.rank = static_cast<int>(ranks.find(text[0])) + 2;
            c.suit = static_cast<int>(suits.find(text[1])) + engine::kClubs;
        }
        hand.push_back(c);
    }
    return hand;
}

Observation Tick(Phase phase, const std::vector<std::string>& cards, int tokens,
                 bool autoPlay = false) {
    Observation o;
    o.phase = phase;
    o.cards = Read(cards);
    o.betPerLine = 2;
    o.tokens = tokens;
    o.autoPlay = autoPlay;
    o.unixTime = 1000;
    return o;
}

struct HoldCase {
    const char* name;
    std::vector<std::string> dealt;  // as last seen in the draw phase, markers included
    std::vector<std::string> final;
    engine::HoldMask expected;
};

TEST(HandRecorder, PlayersHoldsFromTheCardsAndTheMarkers) {
    const HoldCase cases[] = {
        {"pair kept", {"KS*", "KD*", "7H", "4C", "2D"}, {"KS", "KD", "9C", "QH", "3S"}, 0b00011},
        {"nothing kept", {"KS", "8D", "7H", "4C", "2D"}, {"AS", "3D", "TC", "QH", "3S"}, 0},
        {"all kept", {"9H*", "8H*", "7H*", "6H*", "5H*"}, {"9H", "8H", "7H", "6H", "5H"}, 31},
        // A kept card does not need its marker: the same natural card cannot come twice.
        {"marker missed", {"KS", "KD", "7H", "4C", "2D"}, {"KS", "KD", "9C", "QH", "3S"}, 3},
        {"wild kept", {"W*", "KD", "7H", "4C", "2D"}, {"W", "JD", "9C", "QH", "3S"}, 0b00001},
        // The other wild card drawn into the same place.
        {"wild replaced by wild",
         {"W", "KD*", "7H", "4C", "2D"},
         {"W", "KD", "9C", "QH", "3S"},
         0b00010},
        {"wild drawn", {"AS*", "KD", "7H", "4C", "2D"}, {"AS", "W", "9C", "QH", "3S"}, 0b00001},
    };
    for (const HoldCase& c : cases) {
        coach::HandRecorder recorder;
        EXPECT_FALSE(recorder.Observe(Tick(Phase::Draw, c.dealt, 990)));
        const auto hand = recorder.Observe(Tick(Phase::Bet, c.final, 1000));
        ASSERT_TRUE(hand.has_value()) << c.name;
        EXPECT_EQ(hand->playerHold, c.expected) << c.name;
        EXPECT_EQ(hand->tokensBefore, 990) << c.name;
        EXPECT_EQ(hand->tokensAfter, 1000) << c.name;
        EXPECT_EQ(hand->betPerLine, 2) << c.name;
        EXPECT_FALSE(engine::CheckDealtCards(hand->final).has_value())
            << c.name << ": the final hand holds one card twice";
    }
}

TEST(HandRecorder, RecordsEachHandOnceAndOnlyWhole) {
    coach::HandRecorder recorder;
    // Betting phase before any deal: nothing to record.
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Bet, {"KS", "KD", "7H", "4C", "2D"}, 1000)));
    // A deal with a card not read yet, then read whole with a hold.
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Draw, {"KS", "??", "7H", "4C", "2D"}, 990)));
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Draw, {"KS*", "KD", "7H", "4C", "2D"}, 990, true)));
    // Something else between the draw and the next bet (a pick phase): still pending.
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Other, {"KS", "KD", "7H", "4C", "2D"}, 990)));
    // A final hand that reads one card twice is a misreading, not the end of the hand.
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Bet, {"KS", "KS", "9C", "QH", "3S"}, 1000)));
    const auto hand = recorder.Observe(Tick(Phase::Bet, {"KS", "JD", "9C", "QH", "3S"}, 1000));
    ASSERT_TRUE(hand.has_value());
    EXPECT_EQ(hand->playerHold, 0b00001);
    EXPECT_TRUE(hand->autoPlay) << "AutoPlay seen during the hand";
    // The betting phase goes on for several ticks: one record only.
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Bet, {"KS", "JD", "9C", "QH", "3S"}, 1000)));
}

TEST(HandRecorder, ANewDealBeforeTheBettingPhaseStartsTheHandAgain) {
    coach::HandRecorder recorder;
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Draw, {"KS", "KD", "7H", "4C", "2D"}, 990)));
    EXPECT_FALSE(recorder.Observe(Tick(Phase::Draw, {"AS", "AD", "7C", "4H", "2S"}, 980)));
    const auto hand = recorder.Observe(Tick(Phase::Bet, {"AS", "AD", "TC", "QH", "3D"}, 990));
    ASSERT_TRUE(hand.has_value());
    EXPECT_EQ(coach::HoldText(hand->dealt, hand->playerHold), "[AS] [AD] 7C 4H 2S");
    EXPECT_EQ(hand->tokensBefore, 980);
}

TEST(Evaluate, StrategyAndReturnsOfADifferingHold) {
    coach::HandRecorder recorder;
    recorder.Observe(Tick(Phase::Draw, {"AS", "KS", "QS", "JS", "2C"}, 990));
    auto hand = recorder.Observe(Tick(Phase::Bet, {"AS", "KS", "3D", "4D", "5D"}, 990));
    ASSERT_TRUE(hand.has_value());
    coach::Evaluate(*hand, engine::PayTable{});
    EXPECT_EQ(hand->playerHold, 0b00011);
    EXPECT_EQ(hand->strategyHold, 0b01111) << "four to a royal";
    EXPECT_TRUE(hand->Differs());
    EXPECT_DOUBLE_EQ(hand->strategyReturn, (250 + 2 * 50 + 8 * 5 + 3 * 3 + 6) / 49.0);
    EXPECT_LT(hand->playerReturn, hand->strategyReturn);
    EXPECT_EQ(hand->bestHold, 0b01111);
    EXPECT_DOUBLE_EQ(hand->bestReturn, hand->strategyReturn);
}

}  // namespace
