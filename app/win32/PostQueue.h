#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <windows.h>

namespace app::win32 {

/// Work handed to the main window's thread from any thread: each task is queued and the
/// window is woken with one posted message, on which it runs what is queued. Shared between
/// the window and whoever posts (the ticker outlives the window): once the window is gone,
/// Detach drops what is queued and later posts are dropped too.
class PostQueue {
public:
    /// The message the window runs the queue on.
    static constexpr UINT kRunMessage = WM_APP + 1;

    void Attach(HWND window) {
        std::lock_guard lock(mutex_);
        window_ = window;
    }
    void Detach() {
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        window_ = nullptr;
        dropped.swap(tasks_);
    }
    /// Any thread. False when the task was dropped (no window, or the post failed).
    bool Post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (window_ == nullptr) {
            return false;
        }
        tasks_.push_back(std::move(task));
        if (tasks_.size() == 1 && ::PostMessageW(window_, kRunMessage, 0, 0) == FALSE) {
            tasks_.pop_back();
            return false;
        }
        return true;
    }
    /// The window's thread: runs what is queued now, in order; a task may post more.
    void RunQueued() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) {
            task();
        }
    }

private:
    std::mutex mutex_;
    HWND window_ = nullptr;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace app::win32
