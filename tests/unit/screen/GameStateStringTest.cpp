#include "gamestate/GameStateString.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace screen {
namespace {

TEST(GameStateString, BaseTextIsTwentyThreeDots) {
    const GameStateString base;
    EXPECT_EQ(base.Text(), std::string(23, '.'));
    for (std::size_t i = 0; i < GameStateString::kLength; ++i) {
        EXPECT_FALSE(base.IsShown(i)) << i;
    }
}

TEST(GameStateString, PositionBeyondTheEndThrowsInvalidArgument) {
    GameStateString state;
    EXPECT_NO_THROW((void)state[22]);
    EXPECT_THROW((void)state[23], std::invalid_argument);
    EXPECT_THROW((void)state.IsShown(100), std::invalid_argument);
    EXPECT_THROW(state.Set(23, true), std::invalid_argument);
    EXPECT_EQ(state.Text(), std::string(23, '.')) << "a failed write changes nothing";
}

TEST(GameStateString, FromTextAcceptsOnlyDotsAndCrosses) {
    const auto state = GameStateString::FromText("...............XX.XX...");
    EXPECT_TRUE(state.IsShown(PlayAgain));
    EXPECT_TRUE(state.IsShown(DealButton));
    EXPECT_FALSE(state.IsShown(DrawButton));
    EXPECT_THROW(GameStateString::FromText("..."), std::invalid_argument);
    EXPECT_THROW(GameStateString::FromText(std::string(22, '.') + "x"), std::invalid_argument);
}

TEST(PersistentGameState, ConsumersGetCopiesAndValuesPersist) {
    PersistentGameState persistent;
    EXPECT_FALSE(persistent.Exists());
    EXPECT_EQ(persistent.Copy(), GameStateString());

    persistent.Set(DialogButton, true);
    GameStateString copy = persistent.Copy();
    copy.Set(DialogButton, false);
    EXPECT_TRUE(persistent.Copy().IsShown(DialogButton)) << "a consumer's copy is its own";

    persistent.EnsureCreated();
    EXPECT_TRUE(persistent.Copy().IsShown(DialogButton)) << "never reset once created";
}

}  // namespace
}  // namespace screen
