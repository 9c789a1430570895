#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "coach/HandHistory.h"
#include "engine/ExpectedReturn.h"

namespace coach {

/// The hand history kept off the thread that plays: each hand is valued (Evaluate, the 32
/// holds' returns, tens of milliseconds) and written (waiting for another program's lock, a
/// disk flush) here, so neither ever delays a click. One thread owns the database connection
/// and does the jobs in the order they were asked; the rest of the program only posts jobs
/// and hears back through `Events`, so nothing but the job queue is shared.
///
/// Nothing is lost to a database that cannot be written now: a hand that could not be
/// stored waits in memory and is tried again with the next hand (and once more at the end),
/// and a history that could not be opened is opened again at the next hand.
class HistoryWorker {
public:
    /// What the worker reports. Called on the worker's own thread: a window posts them on.
    struct Events {
        /// A hand valued; `stored` false while it waits for the database.
        std::function<void(const HandRecord& hand, bool stored)> handValued;
        /// Why hands are not being stored right now; empty once they are again. Called only
        /// when it changes.
        std::function<void(const std::string& problem)> problem;
        /// Something the player should read once (a damaged history set aside).
        std::function<void(const std::string& notice)> notice;
    };

    /// Hands kept in memory while the database cannot take them; beyond this the oldest go.
    static constexpr std::size_t kMaxWaitingHands = 100000;

    /// Starts the thread, which opens the history at `database` (see HandHistory::Open).
    HistoryWorker(std::filesystem::path database, engine::PayTable payTable, Events events,
                  int busyTimeoutMs = HandHistory::kBusyTimeoutMs);
    /// Finishes every job asked for, tries the waiting hands once more, and ends the thread.
    ~HistoryWorker();
    HistoryWorker(const HistoryWorker&) = delete;
    HistoryWorker& operator=(const HistoryWorker&) = delete;

    /// A hand as the recorder made it, its returns not yet filled in. Never waits.
    void Record(HandRecord hand);
    /// Every hand, oldest first: the stored ones, then those waiting for the database.
    void RequestHands(std::function<void(std::vector<HandRecord> hands)> done);
    /// Writes the stored hands as CSV (HandHistory::ExportCsv); `done` gets the error, or
    /// empty.
    void RequestExport(std::filesystem::path file, std::function<void(std::string error)> done);
    /// Blocks until every job asked for so far is done.
    void WaitUntilDone();

private:
    void Run();
    void Post(std::function<void()> job);
    // On the worker thread only.
    bool EnsureOpen();
    void StoreWaiting();
    void SetProblem(std::string problem);

    const std::filesystem::path database_;
    const engine::PayTable payTable_;
    const Events events_;
    const int busyTimeoutMs_;

    std::unique_ptr<HandHistory> history_;
    std::deque<HandRecord> waiting_;
    std::string problem_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> jobs_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace coach
