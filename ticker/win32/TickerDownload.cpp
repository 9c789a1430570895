// The ticker download on Windows: WinHTTP, with the system's certificate store and proxy.
#include "ticker/download/TickerDownload.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/UserFolders.h"
#include "config/win32/WindowsError.h"
#include "ticker/TickerMessages.h"

namespace ticker {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kMaxRedirects = 5;
constexpr const wchar_t* kUserAgent = L"RunevaultZindle/3.0";
/// The most asked of one WinHttpReadData call.
constexpr DWORD kReadChunkBytes = 16 * 1024;
/// Attempts at finding an unused temporary name before giving up.
constexpr int kMaxTempNameAttempts = 16;

/// "Call: message (code)"; WinHTTP's own codes (12001-12192) have their texts in winhttp.dll.
std::string CallFailure(const char* call, DWORD error) {
    char* buffer = nullptr;
    DWORD length = 0;
    if (HMODULE module = ::GetModuleHandleW(L"winhttp.dll");
        module != nullptr && error >= WINHTTP_ERROR_BASE && error <= WINHTTP_ERROR_LAST) {
        length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  module, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    }
    if (length == 0) {
        ::LocalFree(buffer);
        return std::string(call) + ": " + config::windows::SystemMessage(error);
    }
    std::string text(buffer, length);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return std::string(call) + ": " + text + " (" + std::to_string(error) + ")";
}

/// A WinHTTP handle closed on every path out.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) {
            ::WinHttpCloseHandle(handle_);
        }
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

struct UrlParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_HTTP;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

std::optional<UrlParts> SplitUrl(const std::string& url) {
    // Only printable ASCII: an address with anything else is not one we configured.
    if (url.empty() ||
        !std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 0x7f; })) {
        return std::nullopt;
    }
    const std::wstring wide(url.begin(), url.end());
    URL_COMPONENTS components{};
    components.dwStructSize = sizeof(components);
    components.dwSchemeLength = static_cast<DWORD>(-1);
    components.dwHostNameLength = static_cast<DWORD>(-1);
    components.dwUrlPathLength = static_cast<DWORD>(-1);
    components.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &components) ||
        components.lpszHostName == nullptr || components.dwHostNameLength == 0) {
        return std::nullopt;
    }
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) {
        return std::nullopt;
    }
    // The scheme must be spelled out as such: WinHttpCrackUrl is lenient about its case only.
    const std::wstring scheme(components.lpszScheme, components.dwSchemeLength);
    if (scheme != L"http" && scheme != L"https") {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = components.nScheme;
    parts.host.assign(components.lpszHostName, components.dwHostNameLength);
    parts.port = components.nPort;
    if (components.lpszUrlPath != nullptr) {
        parts.pathAndQuery.assign(components.lpszUrlPath, components.dwUrlPathLength);
    }
    if (components.lpszExtraInfo != nullptr) {
        parts.pathAndQuery.append(components.lpszExtraInfo, components.dwExtraInfoLength);
    }
    if (parts.pathAndQuery.empty()) {
        parts.pathAndQuery = L"/";
    }
    return parts;
}

bool IsLoopbackHost(const std::wstring& host) {
    return host == L"127.0.0.1" || host == L"localhost" || host == L"[::1]" || host == L"::1";
}

FetchResult Failure(std::string_view message, std::string detail) {
    FetchResult result;
    result.error = message;
    result.detail = std::move(detail);
    return result;
}

std::uint64_t UniqueNumber() {
    static std::atomic<std::uint64_t> counter{0};
    return (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
           (static_cast<std::uint64_t>(::GetTickCount64()) << 12) ^ counter.fetch_add(1);
}

/// A fresh file of this process's own in `folder` (CREATE_NEW: nothing planted at the name is
/// opened), readable back through the same handle, renamable and deletable by name while open.
HANDLE CreateTemporary(const fs::path& folder, fs::path& name, DWORD& error) {
    for (int attempt = 0; attempt < kMaxTempNameAttempts; ++attempt) {
        name = folder / (L".ticker.txt." + std::to_wstring(UniqueNumber()));
        const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (handle != INVALID_HANDLE_VALUE || error != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

/// Whether the folder's entry `name` is still the file open as `handle` (and not the download
/// of another companion that was renamed over it meanwhile). Both lie in one folder, so on one
/// volume: the file index alone tells them apart (Wine gives a handle opened before a rename
/// another volume serial number than one opened after it).
bool IsSameFile(HANDLE handle, const fs::path& name) {
    config::windows::Handle atName(::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION held{};
    BY_HANDLE_FILE_INFORMATION named{};
    return atName.Valid() && ::GetFileInformationByHandle(handle, &held) &&
           ::GetFileInformationByHandle(atName.Get(), &named) &&
           held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
}

/// Deletes "ticker.txt" when it is still the file this fetch wrote. The handle allows deletion
/// (FILE_SHARE_DELETE), so the name goes now and the file once the handle closes.
void RemoveIfOurs(HANDLE handle, const fs::path& target) {
    if (IsSameFile(handle, target)) {
        ::DeleteFileW(target.c_str());
    }
}

bool WriteAll(HANDLE file, const char* data, DWORD size, DWORD& error) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, data, size, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

/// Milliseconds left until `deadline` (a tick count), at least 1 while any is left, 0 after.
DWORD Remaining(ULONGLONG deadline) {
    const ULONGLONG now = ::GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, MAXDWORD));
}

// Runs the transfer into `file`; an empty string on success, else what failed.
std::string Transfer(const FetchRequest& request, const UrlParts& url, HANDLE file) {
    const ULONGLONG deadline =
        ::GetTickCount64() + static_cast<ULONGLONG>(std::max<long>(request.totalTimeoutMs, 1));
    const bool plainHttp = url.scheme == INTERNET_SCHEME_HTTP;
    // The system's proxy settings (automatic where the system has them); never a proxy for a
    // loopback address, which is a test's server on this machine.
    HINTERNET opened = ::WinHttpOpen(
        kUserAgent, plainHttp ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (opened == nullptr && !plainHttp && ::GetLastError() == ERROR_INVALID_PARAMETER) {
        // Systems before 8.1 know no automatic proxy: the one configured with netsh.
        opened = ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0);
    }
    InternetHandle session(opened);
    if (!session) {
        return CallFailure("WinHttpOpen", ::GetLastError());
    }
    const int connectMs =
        static_cast<int>(std::clamp<long>(request.connectTimeoutMs, 1, 0x7fffffff));
    const int totalMs = static_cast<int>(std::clamp<long>(request.totalTimeoutMs, 1, 0x7fffffff));
    if (!::WinHttpSetTimeouts(session.Get(), connectMs, connectMs, totalMs, totalMs)) {
        return CallFailure("WinHttpSetTimeouts", ::GetLastError());
    }
    InternetHandle connection(::WinHttpConnect(session.Get(), url.host.c_str(), url.port, 0));
    if (!connection) {
        return CallFailure("WinHttpConnect", ::GetLastError());
    }
    // WINHTTP_FLAG_SECURE: TLS with the certificate checked against the system's store and
    // the host name (WinHTTP's default; no check is ever turned off here).
    InternetHandle http(::WinHttpOpenRequest(
        connection.Get(), L"GET", url.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, plainHttp ? 0 : WINHTTP_FLAG_SECURE));
    if (!http) {
        return CallFailure("WinHttpOpenRequest", ::GetLastError());
    }
    // Redirects only from HTTPS to HTTPS, as on Linux; a plain loopback request none at all,
    // which could otherwise lead off the machine without TLS.
    DWORD policy = plainHttp ? WINHTTP_OPTION_REDIRECT_POLICY_NEVER
                             : WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    if (!::WinHttpSetOption(http.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy))) {
        return CallFailure("WinHttpSetOption(WINHTTP_OPTION_REDIRECT_POLICY)", ::GetLastError());
    }
    // The wait for the reply's headers has a time-out of its own (90 s by default), apart
    // from the per-read one WinHttpSetTimeouts sets.
    DWORD responseMs = Remaining(deadline);
    if (!::WinHttpSetOption(http.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs,
                            sizeof(responseMs))) {
        return CallFailure("WinHttpSetOption(WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT)",
                           ::GetLastError());
    }
    DWORD maxRedirects = kMaxRedirects;
    if (!plainHttp && !::WinHttpSetOption(http.Get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS,
                                          &maxRedirects, sizeof(maxRedirects))) {
        return CallFailure("WinHttpSetOption(WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS)",
                           ::GetLastError());
    }
    if (!::WinHttpSendRequest(http.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                              0, 0, 0)) {
        return CallFailure("WinHttpSendRequest", ::GetLastError());
    }
    if (!::WinHttpReceiveResponse(http.Get(), nullptr)) {
        return CallFailure("WinHttpReceiveResponse", ::GetLastError());
    }
    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!::WinHttpQueryHeaders(http.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                               WINHTTP_NO_HEADER_INDEX)) {
        return CallFailure("WinHttpQueryHeaders", ::GetLastError());
    }
    if (status < 200 || status > 299) {
        return "WinHttpReceiveResponse: HTTP status " + std::to_string(status);
    }

    std::size_t written = 0;
    char buffer[kReadChunkBytes];
    for (;;) {
        if (request.cancelled && request.cancelled()) {
            return "cancelled";
        }
        // WinHTTP's time-outs are per operation; the total one is ours to keep.
        DWORD left = Remaining(deadline);
        if (left == 0 ||
            !::WinHttpSetOption(http.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof(left))) {
            return left == 0 ? "WinHttpReadData: the total time-out of " +
                                   std::to_string(request.totalTimeoutMs) + " ms ran out"
                             : CallFailure("WinHttpSetOption(WINHTTP_OPTION_RECEIVE_TIMEOUT)",
                                           ::GetLastError());
        }
        DWORD read = 0;
        if (!::WinHttpReadData(http.Get(), buffer, sizeof(buffer), &read)) {
            return CallFailure("WinHttpReadData", ::GetLastError());
        }
        if (read == 0) {
            return {};
        }
        if (read > request.maxBytes - written) {
            return "WinHttpReadData: body larger than " + std::to_string(request.maxBytes) +
                   " bytes";
        }
        DWORD error = 0;
        if (!WriteAll(file, buffer, read, error)) {
            return CallFailure("WriteFile", error);
        }
        written += read;
    }
}

}  // namespace

bool IsAllowedTickerUrl(const std::string& url) {
    const std::optional<UrlParts> parts = SplitUrl(url);
    return parts && (parts->scheme == INTERNET_SCHEME_HTTPS || IsLoopbackHost(parts->host));
}

FetchResult DownloadTickerFile(const FetchRequest& request) {
    const std::optional<UrlParts> parts = SplitUrl(request.url);
    if (!parts || !IsAllowedTickerUrl(request.url)) {
        return Failure(kFailedToDownload, "refused address: " + request.url);
    }

    // The companion's own folder, never the current one: there "ticker.txt" may well be a
    // file of the user's.
    fs::path folder(request.directory);
    if (request.directory.empty()) {
        const auto cache = config::UserCacheFolder(config::UserFolderEnvironment::Current());
        if (!cache) {
            return Failure(kFailedToDownload,
                           "no cache folder: LOCALAPPDATA names no absolute path");
        }
        folder = *cache;
    }
    if (std::string error = config::CreatePrivateFolder(folder); !error.empty()) {
        return Failure(kFailedToDownload, std::move(error));
    }

    // Step 2: download into a file of our own, then put it in place whole.
    fs::path temporary;
    DWORD createError = 0;
    config::windows::Handle file(CreateTemporary(folder, temporary, createError));
    if (!file.Valid()) {
        return Failure(kFailedToDownload,
                       config::windows::Failure("CreateFileW", temporary, createError));
    }
    const fs::path target = folder / kTickerFileName;
    std::string failure = Transfer(request, *parts, file.Get());
    if (failure.empty() && !::FlushFileBuffers(file.Get())) {
        failure = config::windows::Failure("FlushFileBuffers", temporary, ::GetLastError());
    }
    if (failure.empty() &&
        !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        failure = config::windows::Failure("MoveFileExW", target, ::GetLastError());
    }
    if (!failure.empty()) {
        // The half-written file is ours (CREATE_NEW made it); leave nothing behind.
        file.Close();
        ::DeleteFileW(temporary.c_str());
        return Failure(kFailedToDownload, failure);
    }

    // Steps 3 and 4: read the file back whole through our own handle (another companion may
    // have put its download under the name since), close it and delete it.
    FetchResult result;
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) {
        const DWORD error = ::GetLastError();
        RemoveIfOurs(file.Get(), target);
        return Failure(kFailedToOpen, config::windows::Failure("SetFilePointerEx", target, error));
    }
    char buffer[kReadChunkBytes];
    while (result.content.size() < request.maxBytes) {
        const DWORD wanted = static_cast<DWORD>(
            std::min<std::size_t>(sizeof buffer, request.maxBytes - result.content.size()));
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer, wanted, &read, nullptr)) {
            const DWORD error = ::GetLastError();
            RemoveIfOurs(file.Get(), target);
            return Failure(kFailedToOpen, config::windows::Failure("ReadFile", target, error));
        }
        if (read == 0) {
            break;
        }
        result.content.append(buffer, read);
    }
    RemoveIfOurs(file.Get(), target);
    return result;
}

}  // namespace ticker
