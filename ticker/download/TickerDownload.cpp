#include "ticker/download/TickerDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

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

// O_NONBLOCK keeps a FIFO planted at the name from blocking the open; only a regular file
// is used.
int OpenTickerFile(int directoryFd, int accessFlags, int& error) {
    const int fd = ::openat(directoryFd, kTickerFileName,
                            accessFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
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
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, plainHttpAllowed ? "http,https" : "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
    }
    if (plainHttpAllowed) {
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &sink);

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

    FileDescriptor directory(
        ::open(request.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) {
        return Failure(kFailedToDownload, ErrnoText("open(directory)", errno));
    }

    // Step 2: download into the file.
    {
        int error = 0;
        FileDescriptor file(
            OpenTickerFile(directory.Get(), O_WRONLY | O_CREAT | O_TRUNC, error));
        if (file.Get() < 0) {
            return Failure(kFailedToDownload, ErrnoText("openat(ticker.txt, write)", error));
        }
        Sink sink;
        sink.fd = file.Get();
        sink.maxBytes = request.maxBytes;
        sink.cancelled = &request.cancelled;
        std::string failure = Transfer(request, plainHttpAllowed, sink);
        const int closeError = file.Close();
        if (failure.empty() && closeError != 0) {
            failure = ErrnoText("close(ticker.txt)", closeError);
        }
        if (!failure.empty()) {
            // The half-written file is ours; leave nothing behind.
            ::unlinkat(directory.Get(), kTickerFileName, 0);
            return Failure(kFailedToDownload, failure);
        }
    }

    // Steps 3 and 4: open it again, read it whole, close and delete it.
    int error = 0;
    FileDescriptor file(OpenTickerFile(directory.Get(), O_RDONLY, error));
    if (file.Get() < 0) {
        return Failure(kFailedToOpen, ErrnoText("openat(ticker.txt, read)", error));
    }
    FetchResult result;
    char buffer[16 * 1024];
    while (result.content.size() < request.maxBytes) {
        const std::size_t wanted = std::min(sizeof buffer, request.maxBytes - result.content.size());
        const ssize_t count = ::read(file.Get(), buffer, wanted);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int readError = errno;
            file.Close();
            ::unlinkat(directory.Get(), kTickerFileName, 0);
            return Failure(kFailedToOpen, ErrnoText("read(ticker.txt)", readError));
        }
        if (count == 0) {
            break;
        }
        result.content.append(buffer, static_cast<std::size_t>(count));
    }
    file.Close();
    ::unlinkat(directory.Get(), kTickerFileName, 0);
    return result;
}

}  // namespace ticker
