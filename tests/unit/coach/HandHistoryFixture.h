#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coach/HandHistory.h"

namespace coach::testing {

class HandHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-history-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        path = folder / "runevault-zindle" / "hands.db";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static coach::HandRecord Hand(std::int64_t time, engine::HoldMask player,
                                  engine::HoldMask strategy, double playerReturn,
                                  double strategyReturn, double bestReturn) {
        coach::HandRecord hand;
        hand.unixTime = time;
        hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                      engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
        hand.final = hand.dealt;
        hand.playerHold = player;
        hand.strategyHold = strategy;
        hand.betPerLine = 2;
        hand.tokensBefore = 990;
        hand.tokensAfter = 1000;
        hand.playerReturn = playerReturn;
        hand.strategyReturn = strategyReturn;
        hand.bestHold = strategy;
        hand.bestReturn = bestReturn;
        return hand;
    }

    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    /// The names in the history's folder, sorted.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// A history with one hand in it, closed again.
    void MakeHistoryWithOneHand() {
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << error;
        ASSERT_TRUE(history->Append(Hand(100, 0b00011, 0b00111, 0.5, 0.75, 0.75), error));
    }

    std::filesystem::path folder;
    std::filesystem::path path;
};

}  // namespace coach::testing
