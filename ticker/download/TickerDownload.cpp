#include "ticker/download/TickerDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "config/UserFolders.h"
#include "ticker/TickerMessages.h"

namespace ticker {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kUserAgent = "RunevaultZindle/3.0";

std::string ErrnoText(const char* call, int error) {
    return std::string(call) + ": " + std::system_category().message(error);
}

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<UrlParts> SplitUrl(const std::string& url) {
    using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
    UrlHandle handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    for (auto [part, target] : {std::pair{CURLUPART_SCHEME, &parts.scheme},
                                std::pair{CURLUPART_HOST, &parts.host}}) {
        char* value = nullptr;
        if (curl_url_get(handle.get(), part, &value, 0) != CURLUE_OK || value == nullptr) {
            return std::nullopt;
        }
        *target = value;
        curl_free(value);
    }
    return parts;
}

bool IsLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// A file descriptor closed on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }
    /// Closes now; the error of close(2), 0 when none.
    int Close() {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd;
};

/// A name of this process's own for the download until it is complete: two companions (or
/// two fetches) never write into one file, and a half-written file is never under the
/// final name.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    return std::string(".") + kTickerFileName + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1));
}

/// O_EXCL and O_NOFOLLOW: nothing planted at the name is ever opened or written through.
int CreateTemporary(int directoryFd, const std::string& name, int& error) {
    const int fd = ::openat(directoryFd, name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    return fd;
}

/// Whether the folder's entry `name` is still the file open as `fd` (and not the file of
/// another companion that renamed its own download over it meanwhile).
bool IsSameFile(int directoryFd, const char* name, int fd) {
    struct stat atName {};
    struct stat held {};
    return ::fstatat(directoryFd, name, &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && atName.st_dev == held.st_dev && atName.st_ino == held.st_ino;
}

struct Sink {
    int fd = -1;
    std::size_t written = 0;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    int writeError = 0;
    const std::function<bool()>* cancelled = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t total = size * count;
    if (total > sink.maxBytes - sink.written) {
        sink.tooLarge = true;
        return 0;  // anything but `total` aborts the transfer
    }
    std::size_t done = 0;
    while (done < total) {
        const ssize_t result = ::write(sink.fd, data + done, total - done);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            sink.writeError = errno;
            return 0;
        }
        done += static_cast<std::size_t>(result);
    }
    sink.written += total;
    return total;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& sink = *static_cast<const Sink*>(user);
    return sink.cancelled != nullptr && *sink.cancelled && (*sink.cancelled)() ? 1 : 0;
}

FetchResult Failure(std::string_view message, std::string detail) {
    FetchResult result;
    result.error = message;
    result.detail = std::move(detail);
    return result;
}

// Runs the transfer into `fd`; an empty string on success, else what failed.
std::string Transfer(const FetchRequest& request, bool plainHttpAllowed, Sink& sink) {
    using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return "curl_easy_init failed";
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    // Every option is checked: one the library refuses (a bad time-out, a protocol it was
    // built without) would otherwise leave the transfer running without that safeguard.
    std::string refused;
    auto set = [&](CURLoption option, const char* name, auto value) {
        if (refused.empty()) {
            const CURLcode result = curl_easy_setopt(handle, option, value);
            if (result != CURLE_OK) {
                refused =
                    std::string("curl_easy_setopt(") + name + "): " + curl_easy_strerror(result);
            }
        }
    };
#define ZINDLE_SET_OPTION(option, value) set(option, #option, value)
    ZINDLE_SET_OPTION(CURLOPT_ERRORBUFFER, errorBuffer);
    ZINDLE_SET_OPTION(CURLOPT_URL, request.url.c_str());
    ZINDLE_SET_OPTION(CURLOPT_PROTOCOLS_STR, plainHttpAllowed ? "http,https" : "https");
    ZINDLE_SET_OPTION(CURLOPT_FOLLOWLOCATION, 1L);
    ZINDLE_SET_OPTION(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    ZINDLE_SET_OPTION(CURLOPT_MAXREDIRS, kMaxRedirects);
    ZINDLE_SET_OPTION(CURLOPT_NOSIGNAL, 1L);
    ZINDLE_SET_OPTION(CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    ZINDLE_SET_OPTION(CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    ZINDLE_SET_OPTION(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    ZINDLE_SET_OPTION(CURLOPT_SSL_VERIFYPEER, 1L);
    ZINDLE_SET_OPTION(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        ZINDLE_SET_OPTION(CURLOPT_CAINFO, request.caFile.c_str());
    }
    if (plainHttpAllowed) {
        ZINDLE_SET_OPTION(CURLOPT_NOPROXY, "*");
    }
    ZINDLE_SET_OPTION(CURLOPT_FAILONERROR, 1L);
    ZINDLE_SET_OPTION(CURLOPT_USERAGENT, kUserAgent);
    ZINDLE_SET_OPTION(CURLOPT_WRITEFUNCTION, &WriteBody);
    ZINDLE_SET_OPTION(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    ZINDLE_SET_OPTION(CURLOPT_NOPROGRESS, 0L);
    ZINDLE_SET_OPTION(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    ZINDLE_SET_OPTION(CURLOPT_XFERINFODATA, static_cast<void*>(&sink));
#undef ZINDLE_SET_OPTION
    if (!refused.empty()) {
        return refused;
    }

    const CURLcode code = curl_easy_perform(handle);
    if (sink.tooLarge) {
        return "curl_easy_perform: body larger than " + std::to_string(request.maxBytes) +
               " bytes";
    }
    if (sink.writeError != 0) {
        return ErrnoText("write", sink.writeError);
    }
    if (code != CURLE_OK) {
        return std::string("curl_easy_perform: ") +
               (errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        return "curl_easy_perform: HTTP status " + std::to_string(status);
    }
    return {};
}

}  // namespace

bool IsAllowedTickerUrl(const std::string& url) {
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts) {
        return false;
    }
    return parts->scheme == "https" || (parts->scheme == "http" && IsLoopbackHost(parts->host));
}

FetchResult DownloadTickerFile(const FetchRequest& request) {
    EnsureCurlGlobalInit();
    const std::optional<UrlParts> parts = SplitUrl(request.url);
    if (!parts || !IsAllowedTickerUrl(request.url)) {
        return Failure(kFailedToDownload, "refused address: " + request.url);
    }
    const bool plainHttpAllowed = parts->scheme == "http";

    // The companion's own folder, never the current one: there "ticker.txt" may well be a
    // file of the user's.
    std::string folder = request.directory;
    if (folder.empty()) {
        const auto cache = config::UserCacheFolder(config::UserFolderEnvironment::Current());
        if (!cache) {
            return Failure(kFailedToDownload,
                           "no cache folder: neither XDG_CACHE_HOME nor HOME "
                           "names an absolute path");
        }
        folder = cache->string();
    }
    const config::PrivateFolder opened = config::OpenPrivateFolder(folder);
    if (!opened.Ok()) {
        return Failure(kFailedToDownload, opened.error);
    }
    FileDescriptor directory(opened.fd);

    // Step 2: download into a file of our own, then put it in place whole.
    const std::string temporary = TemporaryName();
    int error = 0;
    FileDescriptor file(CreateTemporary(directory.Get(), temporary, error));
    if (file.Get() < 0) {
        return Failure(kFailedToDownload, ErrnoText(("openat(" + temporary + ")").c_str(), error));
    }
    Sink sink;
    sink.fd = file.Get();
    sink.maxBytes = request.maxBytes;
    sink.cancelled = &request.cancelled;
    std::string failure = Transfer(request, plainHttpAllowed, sink);
    if (failure.empty() &&
        ::renameat(directory.Get(), temporary.c_str(), directory.Get(), kTickerFileName) != 0) {
        failure = ErrnoText("renameat(ticker.txt)", errno);
    }
    if (!failure.empty()) {
        // The half-written file is ours; leave nothing behind.
        ::unlinkat(directory.Get(), temporary.c_str(), 0);
        return Failure(kFailedToDownload, failure);
    }

    // Steps 3 and 4: read the file back whole, close it and delete it. It is read through
    // our own descriptor: another companion may have put its download under the name since.
    auto removeIfOurs = [&] {
        if (IsSameFile(directory.Get(), kTickerFileName, file.Get())) {
            ::unlinkat(directory.Get(), kTickerFileName, 0);
        }
    };
    FetchResult result;
    if (::lseek(file.Get(), 0, SEEK_SET) != 0) {
        const int seekError = errno;
        removeIfOurs();
        return Failure(kFailedToOpen, ErrnoText("lseek(ticker.txt)", seekError));
    }
    char buffer[16 * 1024];
    while (result.content.size() < request.maxBytes) {
        const std::size_t wanted = std::min(sizeof buffer, request.maxBytes - result.content.size());
        const ssize_t count = ::read(file.Get(), buffer, wanted);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int readError = errno;
            removeIfOurs();
            return Failure(kFailedToOpen, ErrnoText("read(ticker.txt)", readError));
        }
        if (count == 0) {
            break;
        }
        result.content.append(buffer, static_cast<std::size_t>(count));
    }
    removeIfOurs();
    file.Close();
    return result;
}

}  // namespace ticker
