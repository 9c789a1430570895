#pragma once

#include <string_view>

namespace ticker {

// The ticker's failure messages, kept as its last error. Nothing shows them to the user.
inline constexpr std::string_view kFailedToDownload = "Failed to download ticker file";
inline constexpr std::string_view kFailedToOpen = "Failed to open ticker file";
inline constexpr std::string_view kTickerFileEmpty = "Ticker file is empty";
inline constexpr std::string_view kWrongResourceId = "Wrong resource ID or window handle";
inline constexpr std::string_view kFailedToGetSize = "Failed to get size of the status bar";
inline constexpr std::string_view kFailedToCreateWindow = "Failed to create ticker window";

}  // namespace ticker
