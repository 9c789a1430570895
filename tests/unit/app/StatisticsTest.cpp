#include "app/Statistics.h"

#include <gtest/gtest.h>

#include "PlayFakes.h"

namespace app::testing {
namespace {

class StatisticsTest : public ::testing::Test {
protected:
    FakeScreen screen;
    screen::PlayState playState;
    RecordingWindow window;
    Statistics stats{screen, playState, window};

    void See(const char* state) { stats.UpdateStatistics(State(state)); }
    void Lines(int games, int best, int tokens) {
        EXPECT_EQ(window.lines[2], "Games: " + std::to_string(games));
        EXPECT_EQ(window.lines[3], "Best: " + std::to_string(best));
        EXPECT_EQ(window.lines[4], "Tokens: " + std::to_string(tokens));
    }
};

TEST_F(StatisticsTest, StartedBetweenHandsThenOneWinningHand) {
    screen.tokenReads = {500};
    See(kBetweenHands);  // the hand end already on screen only re-reads the tokens
    Lines(0, 0, 0);
    EXPECT_EQ(stats.tokenBaseline(), 500);

    See(kInHand);
    screen.tokenReads = {520};
    See(kBetweenHands);
    EXPECT_EQ(stats.games(), 1);
    EXPECT_EQ(stats.best(), 25);
    EXPECT_EQ(stats.tokens(), 20);
    Lines(1, 25, 20);

    See(kBetweenHands);  // the same pause between hands seen again counts nothing
    EXPECT_EQ(stats.games(), 1);
}

struct HandCase {
    const char* name;
    int before;
    int after;
    int change;      // counted token change
    int baseline;    // baseline after the hand
};

class HandChangeTest : public StatisticsTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(HandChangeTest, ChangeIsCountedOnlyWithinOneHandsRange) {
    const HandCase& c = GetParam();
    screen.tokenReads = {c.before};
    See(kBetweenHands);  // the start-up hand end: baseline only
    See(kInHand);
    screen.tokenReads = {c.after};
    See(kBetweenHands);
    EXPECT_EQ(stats.tokens(), c.change);
    EXPECT_EQ(stats.tokenBaseline(), c.baseline);
    EXPECT_EQ(stats.best(), std::max(0, c.change + 5));
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, HandChangeTest,
    ::testing::Values(HandCase{"LostBet", 100, 95, -5, 95},
                      HandCase{"ExactlyMinus63", 100, 37, -63, 37},
                      HandCase{"Minus64IsAMisread", 100, 36, 0, 36},
                      HandCase{"Exactly10000", 100, 10100, 10000, 10100},
                      HandCase{"Plus10001IsAMisread", 100, 10101, 0, 10101},
                      HandCase{"NegativeReadIsZero", 40, -1, -40, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsTest, FirstHandEndAfterStartHasNoResultButLaterOnesDo) {
    screen.tokenReads = {100};
    See(kInHand);          // start-up mid-hand: startupHand ends here (game in front)
    screen.tokenReads = {90};
    See(kBetweenHands);
    EXPECT_EQ(stats.games(), 1);
    EXPECT_EQ(stats.best(), 0) << "a lost hand's result -10+5 is below 0";
    EXPECT_EQ(stats.tokens(), -10);
}

TEST_F(StatisticsTest, MarkerFlickeringBehindAnotherWindowCountsNoHands) {
    screen.tokenReads = {100};
    See(kBetweenHands);
    screen.gameForeground = false;
    for (int i = 0; i < 5; ++i) {
        See(kInHand);
        See(kBetweenHands);
    }
    EXPECT_EQ(stats.games(), 0);
    EXPECT_FALSE(stats.inHand());
}

TEST_F(StatisticsTest, LeftThirdHandEndsUpdateBestAndTokensButNotGames) {
    screen.tokenReads = {100};
    See(kBetweenHands);
    See(kInHand);
    screen.leftThird = true;
    screen.tokenReads = {130};
    See(kBetweenHands);
    EXPECT_EQ(stats.games(), 0);
    EXPECT_EQ(stats.best(), 35);
    EXPECT_EQ(stats.tokens(), 30);
}

TEST_F(StatisticsTest, BaselineIsRetakenAfterGameLostAndWhileZero) {
    screen.tokenReads = {0, 0, 0, 200};  // the hand end reads twice
    See(kBetweenHands);
    EXPECT_EQ(stats.tokenBaseline(), 0);
    See(kInHand);
    EXPECT_EQ(stats.tokenBaseline(), 0) << "a baseline of 0 is read again";
    See(kInHand);
    EXPECT_EQ(stats.tokenBaseline(), 200);

    // Tokens won while the game was out of sight are not counted.
    playState.gameLostSeen = true;
    screen.tokenReads = {900, 910};
    See(kInHand);
    EXPECT_FALSE(playState.gameLostSeen);
    EXPECT_EQ(stats.tokenBaseline(), 900);
    See(kBetweenHands);
    EXPECT_EQ(stats.tokens(), 10);
}

}  // namespace
}  // namespace app::testing
