#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace x11test {

/// A program the tests started: its stdin and stdout are pipes, it dies with the test
/// process (PR_SET_PDEATHSIG), and the destructor ends it (SIGTERM, then SIGKILL after a
/// bounded wait). Nothing a test starts outlives it.
class ChildProcess {
public:
    /// Longest wait for a line or for the program to end after SIGTERM.
    static constexpr std::chrono::milliseconds kWaitLimit{10000};

    /// Starts `argv` with extra environment entries ("NAME=value"). `keepFd`, when not -1,
    /// stays open in the child (for Xvfb's -displayfd). stderr is kept unless `quiet`.
    static std::optional<ChildProcess> Start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& environment,
                                             bool quiet, int keepFd, std::string& error);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    /// The next line of its stdout without the newline; std::nullopt after `limit` or at EOF.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit = kWaitLimit);
    /// Reads lines until one starts with `prefix`; returns it, or std::nullopt.
    std::optional<std::string> WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds limit = kWaitLimit);
    bool WriteLine(const std::string& line);
    /// Ends the program now (SIGKILL) and reaps it.
    void Kill();
    /// Asks it to end (SIGTERM), waits up to kWaitLimit, then kills it.
    void Stop();
    pid_t Pid() const { return pid_; }

private:
    ChildProcess() = default;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    std::string buffered_;
};

}  // namespace x11test
