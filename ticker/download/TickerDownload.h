#pragma once

#include <string>

#include "ticker/TickerFetch.h"

namespace ticker {

/// Steps 1-4 of the ticker thread, with libcurl on POSIX and WinHTTP on Windows (the system's
/// certificate store and proxy; ticker/win32): download the request's URL into "ticker.txt" in
/// its folder, read the file back and delete it. The folder is the companion's cache
/// folder unless the request names one; it is created 0700 and used only when it is a real
/// folder of this user that others cannot write (config::OpenPrivateFolder; on Windows a real
/// folder, not a link, under %LOCALAPPDATA%: config::CreatePrivateFolder). The download
/// goes to a file of this process's own (0600, O_EXCL, never through a link), which is
/// renamed to "ticker.txt" only when complete and read back through its own descriptor, so
/// two companions never see each other's half-written file. HTTPS with the certificate and
/// host name verified; plain HTTP only for a loopback host (tests); redirects only to HTTPS;
/// connect and total time-outs (on Windows also the wait for the reply's headers, which
/// WinHTTP otherwise bounds at 90 s); no more than `maxBytes`; every option checked.
/// Failures: "Failed to download ticker file" (the partial file is removed) or "Failed to open
/// ticker file" (reading it back failed), with the failing call in `detail`.
/// Thread-safe; the function to give `StatusBarTicker`.
FetchResult DownloadTickerFile(const FetchRequest& request);

/// Whether the download accepts `url`: https to any host, http only to 127.0.0.1,
/// localhost or ::1.
bool IsAllowedTickerUrl(const std::string& url);

}  // namespace ticker
