#include "coach/HandHistory.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace coach {

namespace {

/// Damaged databases set aside beside the live one before the companion gives up.
constexpr int kMaxSetAside = 100;

/// The game stakes the bet per line on each of its five lines.
constexpr int kLinesPerHand = 5;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS hands ("
    " id INTEGER PRIMARY KEY,"
    " unix_time INTEGER NOT NULL,"
    " autoplay INTEGER NOT NULL,"
    " dealt BLOB NOT NULL CHECK (length(dealt) = 5),"
    " final BLOB NOT NULL CHECK (length(final) = 5),"
    " player_hold INTEGER NOT NULL CHECK (player_hold BETWEEN 0 AND 31),"
    " strategy_hold INTEGER NOT NULL CHECK (strategy_hold BETWEEN 0 AND 31),"
    " bet_per_line INTEGER NOT NULL,"
    " tokens_before INTEGER NOT NULL,"
    " tokens_after INTEGER NOT NULL,"
    " player_return REAL NOT NULL,"
    " strategy_return REAL NOT NULL,"
    " best_hold INTEGER NOT NULL CHECK (best_hold BETWEEN 0 AND 31),"
    " best_return REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS hands_by_time ON hands(unix_time);";

constexpr const char* kColumns =
    "unix_time, autoplay, dealt, final, player_hold, strategy_hold, bet_per_line, "
    "tokens_before, tokens_after, player_return, strategy_return, best_hold, best_return";

std::string Message(sqlite3* db, const std::string& what) {
    return what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

/// A single integer from a one-row query; nullopt on any failure.
std::optional<std::int64_t> QueryInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<std::int64_t> value;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return value;
}

std::optional<std::string> QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return value;
}

/// Opens and checks a database: nullptr with `problem` when the file is not one of ours.
sqlite3* OpenChecked(const std::filesystem::path& path, std::string& problem) {
    sqlite3* db = nullptr;
    const std::u8string name = path.u8string();  // SQLite takes UTF-8 names on every system
    if (sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        problem = Message(db, "cannot open " + path.string());
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    const std::optional<std::string> integrity = QueryText(db, "PRAGMA quick_check");
    if (!integrity || *integrity != "ok") {
        problem = integrity ? "its integrity check says: " + *integrity
                            : Message(db, "it is not a database");
        sqlite3_close(db);
        return nullptr;
    }
    const std::optional<std::int64_t> version = QueryInt(db, "PRAGMA user_version");
    const std::optional<std::int64_t> tables =
        QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'hands'");
    if (!version || !tables) {
        problem = Message(db, "it cannot be read");
        sqlite3_close(db);
        return nullptr;
    }
    if (*version == 0 && *tables == 0) {
        std::string error;
        if (!Exec(db, "BEGIN", error) || !Exec(db, kCreate, error) ||
            !Exec(db, "PRAGMA user_version = 1", error) || !Exec(db, "COMMIT", error)) {
            problem = "cannot create its table: " + error;
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }
    if (*version != HandHistory::kSchemaVersion || *tables != 1) {
        problem = "it holds schema version " + std::to_string(*version) + ", not " +
                  std::to_string(HandHistory::kSchemaVersion);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

engine::FiveCards CardsFromBlob(const void* blob, int bytes) {
    engine::FiveCards cards{};
    if (blob != nullptr && bytes == 5) {
        const auto* data = static_cast<const unsigned char*>(blob);
        for (int i = 0; i < 5; ++i) {
            cards[i] = data[i];
        }
    }
    return cards;
}

double Stake(const HandRecord& hand) {
    return static_cast<double>(hand.betPerLine) * kLinesPerHand;
}

}  // namespace

std::unique_ptr<HandHistory> HandHistory::Open(const std::filesystem::path& path,
                                               std::string& notice, std::string& error) {
    notice.clear();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return nullptr;
    }
    std::string problem;
    sqlite3* db = OpenChecked(path, problem);
    if (db == nullptr && std::filesystem::exists(path, ec)) {
        // Set aside, never deleted: the user may want it back.
        std::filesystem::path aside;
        for (int n = 1; n <= kMaxSetAside && aside.empty(); ++n) {
            std::filesystem::path candidate = path;
            candidate += ".damaged-" + std::to_string(n);
            if (!std::filesystem::exists(candidate, ec) && !ec) {
                aside = candidate;
            }
        }
        if (aside.empty()) {
            error = "the hand history " + path.string() + " is damaged (" + problem +
                    ") and there is no free name to set it aside; move the old " +
                    path.filename().string() + ".damaged-N files away";
            return nullptr;
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            error = "the hand history " + path.string() + " is damaged (" + problem +
                    ") and cannot be set aside: " + ec.message();
            return nullptr;
        }
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::filesystem::path side = path;
            side += suffix;
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            if (std::filesystem::exists(side, ec)) {
                std::filesystem::rename(side, sideAside, ec);
            }
        }
        notice = "The hand history " + path.string() + " was damaged (" + problem +
                 "); it was set aside as " + aside.string() + " and a new one started.";
        db = OpenChecked(path, problem);
    }
    if (db == nullptr) {
        error = "cannot open the hand history " + path.string() + ": " + problem;
        return nullptr;
    }
    return std::unique_ptr<HandHistory>(new HandHistory(db, path));
}

HandHistory::~HandHistory() { sqlite3_close(db_); }

bool HandHistory::Append(const HandRecord& hand, std::string& error) {
    const std::string sql = std::string("INSERT INTO hands (") + kColumns +
                            ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        error = Message(db_, "cannot store the hand");
        return false;
    }
    sqlite3_bind_int64(statement, 1, hand.unixTime);
    sqlite3_bind_int(statement, 2, hand.autoPlay ? 1 : 0);
    sqlite3_bind_blob(statement, 3, hand.dealt.data(), 5, SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 4, hand.final.data(), 5, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 5, hand.playerHold);
    sqlite3_bind_int(statement, 6, hand.strategyHold);
    sqlite3_bind_int(statement, 7, hand.betPerLine);
    sqlite3_bind_int(statement, 8, hand.tokensBefore);
    sqlite3_bind_int(statement, 9, hand.tokensAfter);
    sqlite3_bind_double(statement, 10, hand.playerReturn);
    sqlite3_bind_double(statement, 11, hand.strategyReturn);
    sqlite3_bind_int(statement, 12, hand.bestHold);
    sqlite3_bind_double(statement, 13, hand.bestReturn);
    // Outside an explicit transaction the statement is its own, committed when it is done.
    const int result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE) {
        error = Message(db_, "cannot store the hand");
        return false;
    }
    return true;
}

std::vector<HandRecord> HandHistory::Query(const std::string& where, const std::string& order,
                                           std::optional<std::int64_t> bound, int limit) const {
    std::string sql = std::string("SELECT ") + kColumns + " FROM hands";
    if (!where.empty()) {
        sql += " WHERE " + where;
    }
    sql += " ORDER BY " + order;
    if (limit > 0) {
        sql += " LIMIT " + std::to_string(limit);
    }
    std::vector<HandRecord> hands;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return hands;
    }
    if (bound) {
        sqlite3_bind_int64(statement, 1, *bound);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        HandRecord hand;
        hand.unixTime = sqlite3_column_int64(statement, 0);
        hand.autoPlay = sqlite3_column_int(statement, 1) != 0;
        hand.dealt =
            CardsFromBlob(sqlite3_column_blob(statement, 2), sqlite3_column_bytes(statement, 2));
        hand.final =
            CardsFromBlob(sqlite3_column_blob(statement, 3), sqlite3_column_bytes(statement, 3));
        hand.playerHold = static_cast<engine::HoldMask>(sqlite3_column_int(statement, 4));
        hand.strategyHold = static_cast<engine::HoldMask>(sqlite3_column_int(statement, 5));
        hand.betPerLine = sqlite3_column_int(statement, 6);
        hand.tokensBefore = sqlite3_column_int(statement, 7);
        hand.tokensAfter = sqlite3_column_int(statement, 8);
        hand.playerReturn = sqlite3_column_double(statement, 9);
        hand.strategyReturn = sqlite3_column_double(statement, 10);
        hand.bestHold = static_cast<engine::HoldMask>(sqlite3_column_int(statement, 11));
        hand.bestReturn = sqlite3_column_double(statement, 12);
        hands.push_back(hand);
    }
    sqlite3_finalize(statement);
    return hands;
}

std::vector<HandRecord> HandHistory::Hands(std::optional<std::int64_t> sinceUnixTime) const {
    return Query(sinceUnixTime ? "unix_time >= ?1" : "", "id", sinceUnixTime, 0);
}

std::vector<HandRecord> HandHistory::LastDiffering(int count) const {
    return Query("player_hold != strategy_hold", "id DESC", std::nullopt, count);
}

HistorySummary HandHistory::Summary(std::optional<std::int64_t> sinceUnixTime) const {
    return Summarise(Hands(sinceUnixTime));
}

double DifferingCost(const HandRecord& hand) {
    return (hand.strategyReturn - hand.playerReturn) * Stake(hand);
}

HistorySummary Summarise(const std::vector<HandRecord>& hands) {
    HistorySummary summary;
    for (const HandRecord& hand : hands) {
        ++summary.hands;
        summary.autoPlayHands += hand.autoPlay ? 1 : 0;
        if (hand.Differs()) {
            ++summary.differingHands;
            summary.differingCost += DifferingCost(hand);
        }
        summary.strategyShortfall += (hand.bestReturn - hand.strategyReturn) * Stake(hand);
    }
    return summary;
}

std::string CardText(engine::DeckCard card) {
    if (engine::IsWildCode(card)) {
        return "W";
    }
    if (card >= engine::kDeckSize) {
        return "??";
    }
    static constexpr char kRanks[] = "23456789TJQKA";
    static constexpr char kSuits[] = "CSHD";
    return {kRanks[engine::RankOfCode(card) - 2], kSuits[engine::SuitIndexOfCode(card)]};
}

std::string HoldText(const engine::FiveCards& cards, engine::HoldMask hold) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (i != 0) {
            text += ' ';
        }
        const bool held = (hold >> i) & 1u;
        text += held ? "[" + CardText(cards[i]) + "]" : CardText(cards[i]);
    }
    return text;
}

bool HandHistory::ExportCsv(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    out << "unix_time,autoplay,dealt,final,player_hold,strategy_hold,differs,bet_per_line,"
           "tokens_before,tokens_after,player_return,strategy_return,best_hold,best_return\n";
    const auto cards = [](const engine::FiveCards& five) {
        std::string text;
        for (int i = 0; i < 5; ++i) {
            text += (i != 0 ? " " : "") + CardText(five[i]);
        }
        return text;
    };
    const auto positions = [](engine::HoldMask hold) {
        std::string text;
        for (int i = 0; i < 5; ++i) {
            if ((hold >> i) & 1u) {
                text += std::to_string(i + 1);
            }
        }
        return text.empty() ? std::string("-") : text;
    };
    for (const HandRecord& hand : Hands()) {
        char returns[96];
        std::snprintf(returns, sizeof returns, "%.6f,%.6f,%s,%.6f", hand.playerReturn,
                      hand.strategyReturn, positions(hand.bestHold).c_str(), hand.bestReturn);
        out << hand.unixTime << ',' << (hand.autoPlay ? 1 : 0) << ',' << cards(hand.dealt) << ','
            << cards(hand.final) << ',' << positions(hand.playerHold) << ','
            << positions(hand.strategyHold) << ',' << (hand.Differs() ? 1 : 0) << ','
            << hand.betPerLine << ',' << hand.tokensBefore << ',' << hand.tokensAfter << ','
            << returns << '\n';
    }
    out.flush();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace coach
