#pragma once

#include <string>

#include "ticker/TickerFetch.h"

namespace ticker {

/// Steps 1-4 of the ticker thread with libcurl: download the request's URL into "ticker.txt"
/// in its folder (created 0600, never through a symbolic link, truncated), read the file
/// back and delete it. HTTPS with the certificate and host name verified; plain HTTP only for
/// a loopback host (tests); redirects only to HTTPS; connect and total time-outs; no more
/// than `maxBytes`. Failures: "Failed to download ticker file" (the partial file is removed)
/// or "Failed to open ticker file" (the file stays), with the failing call in `detail`.
/// Thread-safe; the function to give `StatusBarTicker`.
FetchResult DownloadTickerFile(const FetchRequest& request);

/// Whether the download accepts `url`: https to any host, http only to 127.0.0.1,
/// localhost or ::1.
bool IsAllowedTickerUrl(const std::string& url);

}  // namespace ticker
