#include "coach/HandHistory.h"

#include <sqlite3.h>

#include <cstdio>
#include <sstream>
#include <system_error>

#include "config/FileIo.h"
#include "config/UserFolders.h"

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

/// What opening a database found.
enum class OpenResult {
    Ok,
    /// Not a database of ours: not SQLite at all, failing its check, or another schema.
    Damaged,
    /// It could not be read now: locked or busy, no permission, an I/O error. Nothing is
    /// known to be wrong with the file itself.
    Failed,
};

/// SQLite's answer when the file's bytes are not a database it can use.
bool SaysDamaged(int result) {
    const int primary = result & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// The first column of a one-row query as text; the SQLite result code on failure.
int QueryFirstText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
            result = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return result;
}

/// Opens and checks a database. On Ok `db` is ours; on Damaged it stays open (for the lock
/// that sets the file aside), on Failed it is closed; `problem` says what was found.
OpenResult OpenChecked(const std::filesystem::path& path, int busyTimeoutMs, sqlite3*& db,
                       std::string& problem) {
    db = nullptr;
    const auto fail = [&](OpenResult result, std::string what) {
        problem = std::move(what);
        if (result == OpenResult::Failed) {
            sqlite3_close(db);
            db = nullptr;
        }
        return result;
    };
    const std::u8string name = path.u8string();  // SQLite takes UTF-8 names on every system
    if (sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        return fail(OpenResult::Failed, Message(db, "cannot open " + path.string()));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    std::string integrity;
    if (const int result = QueryFirstText(db, "PRAGMA quick_check", integrity);
        result != SQLITE_OK) {
        return fail(SaysDamaged(result) ? OpenResult::Damaged : OpenResult::Failed,
                    SaysDamaged(result) ? Message(db, "it is not a database")
                                        : Message(db, "it cannot be read now"));
    }
    if (integrity != "ok") {
        return fail(OpenResult::Damaged, "its integrity check says: " + integrity);
    }
    const std::optional<std::int64_t> version = QueryInt(db, "PRAGMA user_version");
    const std::optional<std::int64_t> tables =
        QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'hands'");
    if (!version || !tables) {
        return fail(OpenResult::Failed, Message(db, "it cannot be read now"));
    }
    if (*version == 0 && *tables == 0) {
        std::string error;
        if (!Exec(db, "BEGIN IMMEDIATE", error) || !Exec(db, kCreate, error) ||
            !Exec(db, "PRAGMA user_version = 1", error) || !Exec(db, "COMMIT", error)) {
            return fail(OpenResult::Failed, "cannot create its table: " + error);
        }
        return OpenResult::Ok;
    }
    if (*version != HandHistory::kSchemaVersion || *tables != 1) {
        return fail(OpenResult::Damaged, "it holds schema version " + std::to_string(*version) +
                                             ", not " +
                                             std::to_string(HandHistory::kSchemaVersion));
    }
    return OpenResult::Ok;
}

/// The exclusive lock SQLite itself takes on a database file, held through the connection
/// that found the file damaged: while it is held no other program has the file open as a
/// database (a writer, a reader, a WAL user all keep a lock on it), and none can start.
/// SQLite's own file is used so that its bookkeeping of this process's locks stays right.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(sqlite3* db) {
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK ||
            file_ == nullptr || file_->pMethods == nullptr) {
            file_ = nullptr;
            return;
        }
        // The lock steps up from shared; a lock held by anyone else refuses it at once.
        if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) == SQLITE_OK) {
            shared_ = true;
            held_ = file_->pMethods->xLock(file_, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
        }
    }
    ~ExclusiveFileLock() {
        if (shared_) {
            file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
        }
    }
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    bool Held() const { return held_; }

private:
    sqlite3_file* file_ = nullptr;
    bool shared_ = false;
    bool held_ = false;
};

/// Moves the files SQLite keeps beside a database along with it.
void MoveSideFiles(const std::filesystem::path& path, const std::filesystem::path& aside) {
    // A journal belongs to its database: with nobody holding the database it is no live
    // writer's, and it goes along so that it is never played back into another file.
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(side, ec))) {
            std::filesystem::rename(side, sideAside, ec);
        }
    }
}

/// Renames the damaged database `path` (open in `db`) and the files SQLite keeps beside it to
/// the first free "NAME.damaged-N"; only while no other program has it open. The new name, or
/// empty with `error`. `db` may be closed on the way (then it is null).
std::filesystem::path SetAside(sqlite3*& db, const std::filesystem::path& path,
                               const std::string& problem, std::string& error) {
    std::error_code ec;
    std::filesystem::path aside;
    {
        ExclusiveFileLock lock(db);
        if (!lock.Held()) {
            error = "the hand history " + path.string() + " looks damaged (" + problem +
                    ") but another program has it in use; it was left as it is";
            return {};
        }
        for (int n = 1; n <= kMaxSetAside && aside.empty(); ++n) {
            std::filesystem::path candidate = path;
            candidate += ".damaged-" + std::to_string(n);
            if (std::filesystem::symlink_status(candidate, ec).type() ==
                std::filesystem::file_type::not_found) {
                aside = candidate;
            }
        }
        if (aside.empty()) {
            error = "the hand history " + path.string() + " is damaged (" + problem +
                    ") and there is no free name to set it aside; move the old " +
                    path.filename().string() + ".damaged-N files away";
            return {};
        }
        std::filesystem::rename(path, aside, ec);
        if (!ec) {
            MoveSideFiles(path, aside);
            return aside;
        }
    }
    // Windows refuses to rename a file that is open without shared deletion, as SQLite's own
    // handle is. Once more with the lock released and the connection closed: a program that
    // opened the file in between keeps it from being renamed there, so a file in use still
    // stays where it is.
    sqlite3_close(db);
    db = nullptr;
    ec.clear();
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        error = "the hand history " + path.string() + " is damaged (" + problem +
                ") and cannot be set aside: " + ec.message();
        return {};
    }
    MoveSideFiles(path, aside);
    return aside;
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
                                               std::string& notice, std::string& error,
                                               int busyTimeoutMs) {
    notice.clear();
    error.clear();
    if (path.empty() || path.filename().empty()) {
        error = "no file name for the hand history: '" + path.string() + "'";
        return nullptr;
    }
    // A bare name is in the current folder, which exists.
    if (std::string failure = config::CreateFolderIfMissing(path.parent_path()); !failure.empty()) {
        error = "cannot make the folder of the hand history " + path.string() + ": " + failure;
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "the hand history " + path.string() +
                " is not a file (a folder or a device is there); it was left as it is";
        return nullptr;
    }
    std::string problem;
    sqlite3* db = nullptr;
    OpenResult result = OpenChecked(path, busyTimeoutMs, db, problem);
    if (result == OpenResult::Damaged) {
        const std::filesystem::path aside = SetAside(db, path, problem, error);
        sqlite3_close(db);
        db = nullptr;
        if (aside.empty()) {
            return nullptr;
        }
        notice = "The hand history " + path.string() + " was damaged (" + problem +
                 "); it was set aside as " + aside.string() + " and a new one started.";
        result = OpenChecked(path, busyTimeoutMs, db, problem);
        if (result == OpenResult::Damaged) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    if (result != OpenResult::Ok) {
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

double CostAgainstBest(const HandRecord& hand) {
    return (hand.bestReturn - hand.playerReturn) * Stake(hand);
}

void HistorySummary::Add(const HandRecord& hand) {
    ++hands;
    autoPlayHands += hand.autoPlay ? 1 : 0;
    if (hand.Differs()) {
        ++differingHands;
        differingCost += DifferingCost(hand);
    }
    strategyShortfall += (hand.bestReturn - hand.strategyReturn) * Stake(hand);
    if (hand.playerHold != hand.bestHold) {
        ++otherThanBestHands;
        costAgainstBest += CostAgainstBest(hand);
    }
}

HistorySummary Summarise(const std::vector<HandRecord>& hands) {
    HistorySummary summary;
    for (const HandRecord& hand : hands) {
        summary.Add(hand);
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
    std::ostringstream out;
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
    // Written whole: a failed export leaves an earlier file as it was.
    const config::FileWriteResult written = config::WriteFileWhole(file, out.str());
    if (!written.Ok()) {
        error = "cannot write " + file.string() + ": " + written.error;
        return false;
    }
    return true;
}

}  // namespace coach
