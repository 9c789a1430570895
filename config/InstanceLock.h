#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

/// One companion per user and display: two would both click into the same game. The first
/// start holds an exclusive lock on a file named after the display in the user's runtime
/// folder, for as long as the process lives (the kernel drops it when the process ends, so a
/// crash never leaves a stale lock), and writes its pid and, once it has one, its window id
/// into the file, where a second start finds them.
/// On Windows the lock is a named mutex in the session's own namespace ("Local\", with the
/// session id and the file's name in the mutex's name): the system destroys it when the last
/// handle closes, also when the process is killed. The file beside it in the runtime folder
/// (%LOCALAPPDATA%\Runevault Zindle) only carries the record, written whole; a record left
/// by a crashed holder is overwritten by the next one to take the mutex.
class InstanceLock {
public:
    enum class Outcome {
        Acquired,       ///< this process is the one
        HeldElsewhere,  ///< another process holds it; Holder() says what it published
        Failed,         ///< the lock file could not be used; Error() says why
    };

    /// What the holder published. Read from a file, so never trusted further than a hint:
    /// each field is nullopt when missing or malformed.
    struct Holder {
        std::optional<std::int64_t> pid;
        std::optional<std::uint64_t> window;
    };

    /// Tries to take the lock for `displayName` in `folder` (created private, see
    /// OpenPrivateFolder). Never waits.
    static InstanceLock Acquire(const std::filesystem::path& folder, std::string_view displayName);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    /// Releases the lock.
    virtual ~InstanceLock();

    Outcome Result() const { return outcome_; }
    const Holder& HolderRecord() const { return holder_; }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Path() const { return path_; }

    /// Writes this process's window id beside its pid, for a second start to bring it to
    /// the front. False (with Error()) when the lock is not ours or the write failed.
    bool PublishWindow(std::uint64_t window);

    /// The lock file's name for a display: ":0", ":0.0" and "unix:0" are one display and give
    /// one name; any character outside [A-Za-z0-9._-] becomes '_'.
    static std::string FileNameFor(std::string_view displayName);
    /// Parses what a holder wrote ("pid=123\nwindow=0x2a00003\n"), bounded and forgiving.
    static Holder ParseHolder(std::string_view text);

private:
    InstanceLock() = default;
    /// What a holder writes: its pid and, once known, its window ("pid=123\nwindow=0x2a\n").
    static std::string RecordText(std::int64_t pid, std::optional<std::uint64_t> window);
    static std::int64_t ThisProcessId();
    bool WriteRecord(const std::string& text);

    Outcome outcome_ = Outcome::Failed;
    Holder holder_;
    std::string error_;
    std::filesystem::path path_;
    int fd_ = -1;
    /// Windows: the named mutex's handle while this process holds it.
    [[maybe_unused]] void* mutex_ = nullptr;
};

}  // namespace config
