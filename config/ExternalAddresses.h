#pragma once

// Every address outside the program, in one place. The hosts are reserved `.example` names
// until the real ones exist; nothing else in the tree spells an external address.

#include <string>
#include <string_view>

namespace config {

/// The maker's home page (About box, web address line).
inline constexpr std::string_view kMakerHomeUrl = "https://www.zindle.example/";
/// The maker's web address as the About box prints it: the host name only.
inline constexpr std::string_view kMakerWebAddressText = "www.zindle.example";
/// The maker's support-contact page.
inline constexpr std::string_view kSupportContactUrl =
    "https://www.zindle.example/contact-support.php";
/// The support e-mail address as the About box prints it.
inline constexpr std::string_view kSupportEmailText = "support@zindle.example";
/// The news ticker's file: HTTPS on the maker's host, fixed path "/tickertext/ticker.txt".
inline constexpr std::string_view kTickerUrl = "https://www.zindle.example/tickertext/ticker.txt";
/// The game site's room page for this game; the room is chosen by the query key "tab".
inline constexpr std::string_view kGameRoomPageUrl =
    "https://www.vexa.example/games/runevault/room";

/// The room page for one tab value ("topics", "teens", "20s", "30s", "40s", "50").
/// The tab values are the program's own constants, never outside input.
inline std::string GameRoomUrl(std::string_view tab) {
    std::string url(kGameRoomPageUrl);
    url += "?tab=";
    url += tab;
    return url;
}

}  // namespace config
