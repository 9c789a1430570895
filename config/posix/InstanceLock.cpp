#include "config/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "config/UserFolders.h"

namespace config {
namespace {

/// More than any record we write; a bigger file is not read further.
constexpr std::size_t kMaxRecordBytes = 256;

std::string ErrnoText(const char* call, const std::filesystem::path& path, int error) {
    return std::string(call) + "(" + path.string() + "): " + std::system_category().message(error);
}

}  // namespace

std::int64_t InstanceLock::ThisProcessId() { return ::getpid(); }

InstanceLock InstanceLock::Acquire(const std::filesystem::path& folder,
                                   std::string_view displayName) {
    InstanceLock lock;
    lock.path_ = folder / FileNameFor(displayName);
    const PrivateFolder opened = OpenPrivateFolder(folder);
    if (!opened.Ok()) {
        lock.error_ = opened.error;
        return lock;
    }
    const std::string name = lock.path_.filename().string();
    lock.fd_ = ::openat(opened.fd, name.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const int openError = errno;
    ::close(opened.fd);
    if (lock.fd_ < 0) {
        lock.error_ = ErrnoText("open", lock.path_, openError);
        return lock;
    }
    struct stat info {};
    if (::fstat(lock.fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        lock.error_ = lock.path_.string() + " is not a regular file of this user";
        ::close(lock.fd_);
        lock.fd_ = -1;
        return lock;
    }
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            lock.outcome_ = Outcome::HeldElsewhere;
            char buffer[kMaxRecordBytes];
            const ssize_t got = ::pread(lock.fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                lock.holder_ = ParseHolder(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
        } else {
            lock.error_ = ErrnoText("flock", lock.path_, error);
        }
        ::close(lock.fd_);
        lock.fd_ = -1;
        return lock;
    }
    lock.outcome_ = Outcome::Acquired;
    lock.holder_.pid = ThisProcessId();
    if (!lock.WriteRecord(RecordText(*lock.holder_.pid, std::nullopt))) {
        // The lock holds all the same; a second start then only misses the window to raise.
        lock.holder_.window.reset();
    }
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : outcome_(other.outcome_),
      holder_(std::move(other.holder_)),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        outcome_ = other.outcome_;
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        // The file stays: removing it would let a third start lock a new file while a
        // second one still holds the old name open.
        ::close(fd_);
    }
}

bool InstanceLock::WriteRecord(const std::string& text) {
    // One write from offset 0, then the tail cut: a reader sees the old record or the new one,
    // never an empty file in between.
    const ssize_t written = ::pwrite(fd_, text.data(), text.size(), 0);
    if (written != static_cast<ssize_t>(text.size())) {
        error_ = ErrnoText("pwrite", path_, written < 0 ? errno : EIO);
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(text.size())) != 0) {
        error_ = ErrnoText("ftruncate", path_, errno);
        return false;
    }
    return true;
}

}  // namespace config
