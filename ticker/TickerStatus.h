#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace ticker {

enum class TickerState {
    NotStarted,  ///< before Start (or never started)
    Fetching,    ///< download, read and parse; handing the entries to the strip
    Showing,     ///< the strip is shown and its timers run
    Idle,        ///< the timers run but the first text was empty: the strip stays hidden
    Ended        ///< after a failure, or after the strip was destroyed
};

/// What the ticker thread, the strip and the owner share: the state, the last error and the
/// owner's cancellation. Shared through a shared_ptr, so whichever side ends last frees it and
/// a thread left running never touches the object that started it.
class TickerStatus {
public:
    virtual ~TickerStatus() = default;

    TickerState State() const;
    void SetState(TickerState state);
    /// Keeps `message` as the last error and ends the ticker.
    void Fail(std::string_view message);
    std::string LastError() const;
    void ClearLastError();

    /// The owner is gone: nothing is to be handed to a window any more; downloads may abort.
    void Cancel();
    bool IsCancelled() const { return cancelled.load(std::memory_order_acquire); }
    /// Runs `action` unless cancelled. Cancel waits for a running action, so once Cancel has
    /// returned no action starts. `action` must not call Cancel.
    bool RunUnlessCancelled(const std::function<void()>& action);

    /// Waits until the ticker has left NotStarted and Fetching, at most `timeout`; whether it
    /// has. For tests and tools: the main window never waits for the ticker.
    bool WaitUntilSettled(std::chrono::milliseconds timeout) const;

    /// The ticker thread's last act.
    void MarkThreadEnded();
    /// Waits at most `timeout` for MarkThreadEnded; whether it came.
    bool WaitUntilThreadEnded(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    TickerState state = TickerState::NotStarted;
    std::string lastError;
    bool threadEnded = false;

    std::mutex cancelMutex;
    std::atomic<bool> cancelled{false};
};

}  // namespace ticker
