#include "config/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

namespace config {
namespace {

namespace fs = std::filesystem;

/// Attempts at finding an unused temporary name before giving up.
constexpr int kMaxTempNameAttempts = 16;

/// A file descriptor closed on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    /// Closes now; the errno of close(2), 0 when it worked.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string Failure(const char* call, const fs::path& path, int error) {
    return std::string(call) + "(" + path.string() + "): " + std::system_category().message(error);
}

std::uint64_t UniqueNumber() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // The clock, the pid and the counter alone still make the name unique.
    }
    seed ^= static_cast<std::uint64_t>(::getpid()) << 40;
    std::mt19937_64 mixer(seed + counter.fetch_add(1, std::memory_order_relaxed));
    return mixer();
}

/// Where the bytes really go: the file a symbolic link points to, else the path itself.
fs::path ResolveTarget(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(file, ec)) {
        const fs::path resolved = fs::weakly_canonical(file, ec);
        if (!ec && !resolved.empty()) {
            return resolved;
        }
    }
    return file;
}

/// Creates a file under a new name beside `target`. O_EXCL: a name someone else just took is
/// never opened; O_NOFOLLOW: a link planted at the name is never written through.
int CreateUniqueBeside(const fs::path& target, fs::path& created, int& error) {
    error = EEXIST;
    for (int attempt = 0; attempt < kMaxTempNameAttempts && error == EEXIST; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%016llx",
                      static_cast<unsigned long long>(UniqueNumber()));
        created = target;
        created.replace_filename("." + target.filename().string() + suffix);
        const int fd =
            ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        error = errno;
    }
    return -1;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::atomic<testing::FolderSyncCall> folderSyncCall{&::fsync};

/// Flushes the folder's entries, so the rename itself survives a power cut.
std::string SyncFolder(const fs::path& folder) {
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        return Failure("open", folder, errno);
    }
    // Some file systems cannot sync a folder at all (EINVAL); there is nothing more to do.
    if (folderSyncCall.load()(directory.Get()) != 0 && errno != EINVAL) {
        return Failure("fsync", folder, errno);
    }
    return {};
}

FileWriteResult Refused(std::string error) {
    FileWriteResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

FileContents ReadWholeFile(const fs::path& file, std::size_t maxBytes) {
    FileContents result;
    // O_NONBLOCK: a FIFO at the name would otherwise hold the open until someone writes it.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileContents::Status::Missing
                                                              : FileContents::Status::Failed;
        return result;
    }
    result.status = FileContents::Status::Failed;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    std::string bytes;
    char block[8192];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result;
        }
        if (got == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            return result;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    result.status = FileContents::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

FileWriteResult WriteFileWhole(const fs::path& file, std::string_view bytes) {
    const fs::path target = ResolveTarget(file);
    if (target.filename().empty()) {
        return Refused("no file name in " + file.string());
    }
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        return Refused(Failure("open", target, EISDIR));
    }

    fs::path temporary;
    int error = 0;
    Descriptor fd(CreateUniqueBeside(target, temporary, error));
    if (fd.Get() < 0) {
        return Refused(Failure("open", temporary, error));
    }
    auto discard = [&](std::string why) {
        ::unlink(temporary.c_str());
        return Refused(std::move(why));
    };
    if ((error = WriteAll(fd.Get(), bytes)) != 0) {
        return discard(Failure("write", temporary, error));
    }
    // A rewrite keeps who may read the file.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd.Get(), old.st_mode & 07777) != 0) {
        return discard(Failure("fchmod", temporary, errno));
    }
    if (::fsync(fd.Get()) != 0) {
        return discard(Failure("fsync", temporary, errno));
    }
    if ((error = fd.Close()) != 0) {
        return discard(Failure("close", temporary, error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        return discard("rename(" + temporary.string() + ", " + target.string() +
                       "): " + std::system_category().message(error));
    }
    // The new contents are in place from here on: reporting a failure now would tell the
    // caller that nothing was written when everything was.
    const fs::path folder = target.parent_path();
    FileWriteResult result;
    result.warning = SyncFolder(folder.empty() ? fs::path(".") : folder);
    return result;
}

bool ReplaceFileContents(const fs::path& file, std::string_view bytes) {
    return WriteFileWhole(file, bytes).Ok();
}

namespace testing {
FolderSyncCall SetFolderSyncCall(FolderSyncCall call) { return folderSyncCall.exchange(call); }
}  // namespace testing

}  // namespace config
