#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace config::windows {

/// A path for a message, as UTF-8 (the path's own narrow form is the ANSI code page, which
/// cannot hold every name).
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// The system's text for a Win32 error code, with the code: "Access is denied (5)".
inline std::string SystemMessage(DWORD error) {
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "error";
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text + " (" + std::to_string(error) + ")";
}

/// "Call(path): message (code)", the shape of every file error the program reports.
inline std::string Failure(const char* call, const std::filesystem::path& path, DWORD error) {
    return std::string(call) + "(" + PathText(path) + "): " + SystemMessage(error);
}

/// A kernel handle closed on every path out of a function.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    /// Closes now; the error of CloseHandle, 0 when it worked.
    DWORD Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) ? 0 : ::GetLastError();
    }

private:
    HANDLE handle_;
};

}  // namespace config::windows
