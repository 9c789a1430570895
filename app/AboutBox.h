#pragma once

#include <string_view>

#include "config/ExternalAddresses.h"

namespace app {

/// What the About box says and where its two links lead, for every front end; the front end
/// lays it out (in dialog units) and opens a link's page when it is clicked.
namespace about {

inline constexpr const char* kTitle = "About Runevault Zindle";
inline constexpr const char* kProgramLine = "Runevault Zindle 3.0 - Vexa version";
inline constexpr const char* kMakerNotice =
    "Made by the Zindle team.\nA companion for the Runevault card game.";
inline constexpr const char* kContactCaption = "Contact";
inline constexpr const char* kWebsiteCaption = "Website";
inline constexpr const char* kCopyingNotice =
    "This program is protected by copyright. Copying or passing it on without the maker's "
    "permission is not allowed.";
inline constexpr const char* kMarksNotice =
    "Runevault and Vexa are trademarks of their owners. This program is not made, endorsed or "
    "supported by the game's publisher or the game site.";

/// The two links: the text drawn in blue, and the page a click opens.
enum class Link { None, Website, Contact };

constexpr std::string_view LinkText(Link link) {
    switch (link) {
        case Link::Website: return config::kMakerWebAddressText;
        case Link::Contact: return config::kSupportEmailText;
        case Link::None: break;
    }
    return {};
}

constexpr std::string_view LinkUrl(Link link) {
    switch (link) {
        case Link::Website: return config::kMakerHomeUrl;
        case Link::Contact: return config::kSupportContactUrl;
        case Link::None: break;
    }
    return {};
}

}  // namespace about

}  // namespace app
