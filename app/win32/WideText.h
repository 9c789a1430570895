#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace app::win32 {

/// UTF-8 to UTF-16 for the wide Windows calls; invalid bytes become U+FFFD.
inline std::wstring Widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    return wide;
}

}  // namespace app::win32
