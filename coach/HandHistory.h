#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ExpectedReturn.h"

struct sqlite3;

namespace coach {

/// One hand as the companion saw it played.
struct HandRecord {
    std::int64_t unixTime = 0;  ///< when the hand ended
    bool autoPlay = false;      ///< played by AutoPlay rather than by the player
    engine::FiveCards dealt{};  ///< the cards of the draw phase
    engine::FiveCards final{};  ///< the cards after the draw
    engine::HoldMask playerHold = 0;
    engine::HoldMask strategyHold = 0;
    int betPerLine = 0;
    int tokensBefore = 0;  ///< read in the draw phase, the stake already taken
    int tokensAfter = 0;   ///< read once the hand was paid
    /// Expected returns per unit bet; the best hold of all 32 and its return.
    double playerReturn = 0;
    double strategyReturn = 0;
    engine::HoldMask bestHold = 0;
    double bestReturn = 0;

    bool Differs() const { return playerHold != strategyHold; }
    friend bool operator==(const HandRecord&, const HandRecord&) = default;
};

/// What the player's hold gave away against the strategy's, in tokens: the difference of
/// their expected returns times the stake (the bet per line on each of the game's five lines).
double DifferingCost(const HandRecord& hand);
/// What the player's hold gave away against the best hold of all 32, in tokens.
double CostAgainstBest(const HandRecord& hand);

/// Totals over a set of hands.
struct HistorySummary {
    int hands = 0;
    int autoPlayHands = 0;
    int differingHands = 0;
    /// Tokens given away by the differing holds: (strategy's return - player's) x stake, summed.
    double differingCost = 0;
    /// What the strategy itself leaves against the best hold of all 32, in tokens, summed.
    double strategyShortfall = 0;
    /// Hands whose hold was not the best hold (ties broken as the hint breaks them).
    int otherThanBestHands = 0;
    /// Tokens given away by the holds against the best hold of all 32, summed.
    double costAgainstBest = 0;

    /// Counts one more hand in.
    void Add(const HandRecord& hand);
};

/// The hand history: one SQLite database per user, one row per hand, each hand written in its
/// own transaction, so that a crash loses at most the hand in progress.
class HandHistory {
public:
    static constexpr int kSchemaVersion = 1;
    /// How long a statement waits for another program's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 10000;

    /// Opens the database at `path` (a bare name is in the current folder), creating it when
    /// missing, and its folder for the owner alone. A file that SQLite says is not a database,
    /// that fails its integrity check or holds another schema is set aside beside it
    /// ("hands.db.damaged-1", never deleted, with its journal) and a new one started; `notice`
    /// then says so. It is set aside only while no other program has it open.
    /// nullptr with `error`, and nothing renamed, when the file cannot be used now: locked by
    /// another program past `busyTimeoutMs`, in use while it looks damaged, no permission, an
    /// I/O error, or something other than a file (a folder) at `path`.
    static std::unique_ptr<HandHistory> Open(const std::filesystem::path& path, std::string& notice,
                                             std::string& error,
                                             int busyTimeoutMs = kBusyTimeoutMs);
    ~HandHistory();
    HandHistory(const HandHistory&) = delete;
    HandHistory& operator=(const HandHistory&) = delete;

    /// Appends one hand in a transaction of its own, waiting up to the busy timeout for another
    /// program's lock; false with `error` when it could not be stored.
    bool Append(const HandRecord& hand, std::string& error);

    /// All hands, oldest first; or those since `sinceUnixTime`.
    std::vector<HandRecord> Hands(std::optional<std::int64_t> sinceUnixTime = std::nullopt) const;
    /// The last `count` hands whose hold differed from the strategy's, newest first.
    std::vector<HandRecord> LastDiffering(int count) const;
    HistorySummary Summary(std::optional<std::int64_t> sinceUnixTime = std::nullopt) const;

    /// Writes every hand as CSV (a header line, then one line a hand), whole: on failure an
    /// earlier file at `file` is left as it was.
    bool ExportCsv(const std::filesystem::path& file, std::string& error) const;

    const std::filesystem::path& Path() const { return path_; }

private:
    HandHistory(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    std::vector<HandRecord> Query(const std::string& where, const std::string& order,
                                  std::optional<std::int64_t> bound, int limit) const;

    sqlite3* db_;
    std::filesystem::path path_;
};

/// Summary over `hands` (all of them as given).
HistorySummary Summarise(const std::vector<HandRecord>& hands);

/// A card in the notation of the hold command ("AS", "TD", "W").
std::string CardText(engine::DeckCard card);
/// Five cards, with the held ones in brackets: "[AS] [KS] 7D 2C W".
std::string HoldText(const engine::FiveCards& cards, engine::HoldMask hold);

}  // namespace coach
