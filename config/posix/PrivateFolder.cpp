#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "config/UserFolders.h"

namespace config {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolderMode = 0700;

std::string Failure(const char* call, const fs::path& path, int error) {
    return std::string(call) + "(" + path.string() + "): " + std::system_category().message(error);
}

/// mkdir -p with mode 0700 for every folder it makes; folders that exist are left as they are.
std::string CreateMissingFolders(const fs::path& folder) {
    fs::path partial;
    for (const fs::path& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
            return Failure("mkdir", partial, errno);
        }
    }
    return {};
}

}  // namespace

PrivateFolder OpenPrivateFolder(const fs::path& requested) {
    fs::path folder = requested.lexically_normal();
    if (!folder.empty() && folder.filename().empty()) {
        folder = folder.parent_path();  // "a/b/" names "a/b"
    }
    const fs::path name = folder.filename();
    if (name.empty() || name == "." || name == "..") {
        return {-1, "not a folder name: " + requested.string()};
    }
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    if (std::string error = CreateMissingFolders(parent); !error.empty()) {
        return {-1, std::move(error)};
    }
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        return {-1, Failure("open", parent, errno)};
    }
    PrivateFolder result;
    if (::mkdirat(parentFd, name.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        result.error = Failure("mkdir", folder, errno);
    } else {
        // O_NOFOLLOW: a link at the name fails here (ELOOP, or ENOTDIR with O_DIRECTORY)
        // instead of leading somewhere else.
        result.fd =
            ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (result.fd < 0) {
            result.error = Failure("open", folder, errno) + " (a link or not a folder)";
        }
    }
    ::close(parentFd);
    if (!result.Ok()) {
        return result;
    }

    struct stat info {};
    std::string refusal;
    if (::fstat(result.fd, &info) != 0) {
        refusal = Failure("fstat", folder, errno);
    } else if (!S_ISDIR(info.st_mode)) {
        refusal = folder.string() + " is not a folder";
    } else if (info.st_uid != ::geteuid()) {
        refusal = folder.string() + " belongs to uid " + std::to_string(info.st_uid) +
                  ", not to this user (uid " + std::to_string(::geteuid()) + ")";
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refusal = folder.string() + " can be written by other users";
    }
    if (!refusal.empty()) {
        ::close(result.fd);
        return {-1, std::move(refusal)};
    }
    return result;
}

std::string CreatePrivateFolder(const fs::path& folder) {
    const PrivateFolder opened = OpenPrivateFolder(folder);
    if (!opened.Ok()) {
        return opened.error;
    }
    ::close(opened.fd);
    return {};
}

}  // namespace config
