#include "config/FileIo.h"

#include <atomic>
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

/// Closes a C stream on every path out of a function.
class StreamCloser {
public:
    explicit StreamCloser(std::FILE* stream) : stream_(stream) {}
    ~StreamCloser() {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
    }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

    /// Closes now and reports whether everything buffered reached the file.
    bool Close() {
        std::FILE* stream = stream_;
        stream_ = nullptr;
        return std::fclose(stream) == 0;
    }

private:
    std::FILE* stream_;
};

std::uint64_t UniqueNumber() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // The clock and the counter alone still make the name unique within this process.
    }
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

/// Creates a file under a new name beside `target` ("x": a name someone else just took is never
/// opened), trying a bounded number of names. Returns the stream and sets `created`.
std::FILE* CreateUniqueBeside(const fs::path& target, std::string_view tag, fs::path& created) {
    for (int attempt = 0; attempt < kMaxTempNameAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%016llx",
                      static_cast<unsigned long long>(UniqueNumber()));
        created = target;
        created.replace_filename("." + target.filename().string() + std::string(tag) + suffix);
        if (std::FILE* stream = std::fopen(created.c_str(), "wbx")) {
            return stream;
        }
    }
    return nullptr;
}

}  // namespace

FileContents ReadWholeFile(const fs::path& file, std::size_t maxBytes) {
    FileContents result;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        result.status = FileContents::Status::Missing;
        return result;
    }
    result.status = FileContents::Status::Failed;
    if (ec || status.type() == fs::file_type::directory) {
        return result;
    }
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        return result;
    }
    StreamCloser closer(stream);
    std::string bytes;
    char block[8192];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, stream);
        if (bytes.size() + got > maxBytes) {
            return result;
        }
        bytes.append(block, got);
        if (got < sizeof block) {
            break;
        }
    }
    if (std::ferror(stream) != 0) {
        return result;
    }
    result.status = FileContents::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool ReplaceFileContents(const fs::path& file, std::string_view bytes) {
    const fs::path target = ResolveTarget(file);
    if (target.filename().empty()) {
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        return false;
    }

    fs::path temporary;
    std::FILE* stream = CreateUniqueBeside(target, ".tmp-", temporary);
    if (stream == nullptr) {
        return false;
    }

    StreamCloser closer(stream);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    written = std::fflush(stream) == 0 && written;
    written = closer.Close() && written;
    if (written) {
        // A rewrite keeps who may read the file: copy the old file's permission bits.
        const fs::file_status old = fs::status(target, ec);
        if (!ec && fs::exists(old)) {
            fs::permissions(temporary, old.permissions(), fs::perm_options::replace, ec);
        }
        fs::rename(temporary, target, ec);
        written = !ec;
    }
    if (!written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return written;
}

bool CanCreateFileIn(const fs::path& folder) {
    fs::path probe;
    std::FILE* stream = CreateUniqueBeside(folder / "zindle-probe", "-", probe);
    if (stream == nullptr) {
        return false;
    }
    std::fclose(stream);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

}  // namespace config
