#include "coach/GameReturns.h"

#include <algorithm>
#include <cstdio>

#include "engine/DealAnalysis.h"

namespace coach {

std::optional<GameReturns> WorkOutGameReturns(const engine::PayTable& table, unsigned threads,
                                              const std::atomic<bool>* stop) {
    const engine::DealAnalysis analysis =
        engine::AnalyseDeals(engine::FullDeck(), table, std::max(1u, threads), nullptr, stop);
    if (stop != nullptr && stop->load()) {
        return std::nullopt;  // part of the deals only
    }
    return GameReturns{analysis.best.expectedReturn, analysis.rules.expectedReturn};
}

std::string GameReturnsText(const GameReturns& returns) {
    char text[96];
    std::snprintf(text, sizeof text, "best play %.4f %%, the fifteen rules %.4f %%",
                  returns.best * 100, returns.rules * 100);
    return text;
}

GameReturnsWorker::GameReturnsWorker(unsigned threads, GameReturnsComputation compute)
    : threads_(std::max(1u, threads)), compute_(std::move(compute)), thread_([this] { Run(); }) {}

GameReturnsWorker::~GameReturnsWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::optional<GameReturns> GameReturnsWorker::Request(const engine::PayTable& table, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [known, returns] : known_) {
            if (known == table) {
                return returns;
            }
        }
        const auto asked = std::find_if(asked_.begin(), asked_.end(),
                                        [&](const auto& entry) { return entry.first == table; });
        if (asked != asked_.end()) {
            asked->second.push_back(std::move(done));
            return std::nullopt;
        }
        asked_.push_back({table, {std::move(done)}});
    }
    wake_.notify_one();
    return std::nullopt;
}

void GameReturnsWorker::Run() {
    for (;;) {
        engine::PayTable table;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !asked_.empty(); });
            if (stopping_) {
                return;
            }
            table = asked_.front().first;
        }
        const std::optional<GameReturns> returns = compute_(table, threads_, &stopping_);
        std::vector<Done> waiting;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!returns) {
                return;  // stopping
            }
            known_.push_back({table, *returns});
            waiting = std::move(asked_.front().second);
            asked_.erase(asked_.begin());
        }
        for (const Done& done : waiting) {
            if (done) {
                done(table, *returns);
            }
        }
    }
}

}  // namespace coach
