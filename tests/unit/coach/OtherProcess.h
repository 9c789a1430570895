#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace coach::testing {

/// Another program with the hand history open in a process of its own, as a second companion
/// or a database browser would be: it takes a lock on the file, tells the test it holds it, and
/// keeps it until the test releases it or for a fixed time; then commits and ends.
class OtherProcess {
public:
    enum class Hold {
        /// BEGIN EXCLUSIVE and one hand inserted (its journal is on the disk meanwhile).
        WriteLock,
        /// A shared lock taken through SQLite's own file, on a file that need not be a
        /// database at all: someone is reading it.
        SharedLockOnly,
    };

    /// Starts the other process; returns once it holds its lock (Holding()) or has failed.
    /// With `holdFor` it commits after that time, else when Release() is called.
    OtherProcess(const std::filesystem::path& database, Hold hold,
                 std::chrono::milliseconds holdFor = std::chrono::milliseconds(0)) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            _exit(Run(database, hold, holdFor, ready[1], release[0]));
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char answer = 0;
        // The child writes one byte once it holds the lock, or ends (the read then returns 0).
        holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'L';
        ::close(ready[0]);
    }
    ~OtherProcess() {
        Release();
        Finish();
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool Holding() const { return holding_; }
    /// Lets a process that waits for the test commit and end.
    void Release() {
        if (releaseFd_ >= 0) {
            ::close(releaseFd_);
            releaseFd_ = -1;
        }
    }
    /// Waits for the process to end; true when it committed.
    bool Finish() {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        committed_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return committed_;
    }

private:
    static int Run(const std::filesystem::path& database, Hold hold,
                   std::chrono::milliseconds holdFor, int readyFd, int releaseFd) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            return 2;
        }
        sqlite3_file* file = nullptr;
        if (hold == Hold::WriteLock) {
            if (sqlite3_exec(db,
                             "BEGIN EXCLUSIVE;"
                             "INSERT INTO hands (unix_time, autoplay, dealt, final, player_hold,"
                             " strategy_hold, bet_per_line, tokens_before, tokens_after,"
                             " player_return, strategy_return, best_hold, best_return) VALUES"
                             " (7, 0, x'0001020304', x'0001020304', 0, 0, 1, 10, 15, 0, 0, 0, 0)",
                             nullptr, nullptr, nullptr) != SQLITE_OK) {
                return 3;
            }
        } else if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
                       SQLITE_OK ||
                   file == nullptr ||
                   file->pMethods->xLock(file, SQLITE_LOCK_SHARED) != SQLITE_OK) {
            return 4;
        }
        const char locked = 'L';
        if (::write(readyFd, &locked, 1) != 1) {
            return 5;
        }
        if (holdFor.count() > 0) {
            std::this_thread::sleep_for(holdFor);  // the time the other program keeps its lock
        } else {
            char ignored = 0;
            while (::read(releaseFd, &ignored, 1) > 0) {
            }
        }
        if (hold == Hold::WriteLock) {
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                return 6;
            }
        } else {
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        }
        return sqlite3_close(db) == SQLITE_OK ? 0 : 7;
    }

    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool holding_ = false;
    bool committed_ = false;
};

}  // namespace coach::testing
