#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "ticker/TickerFile.h"

namespace ticker {

/// Bounds of the download. The connect time-out covers name lookup and the TLS handshake;
/// the total time-out covers the whole transfer.
inline constexpr long kConnectTimeoutMs = 10'000;
inline constexpr long kTotalTimeoutMs = 30'000;
/// The file name the download is written to and read back from, in `directory`.
inline constexpr const char* kTickerFileName = "ticker.txt";

/// One fetch: download `url` into "ticker.txt" in `directory`, read it back, delete it.
struct FetchRequest {
    std::string url;
    long connectTimeoutMs = kConnectTimeoutMs;
    long totalTimeoutMs = kTotalTimeoutMs;
    std::size_t maxBytes = kMaxTickerFileBytes;
    /// Empty: the companion's cache folder, `$XDG_CACHE_HOME/runevault-zindle` (by default
    /// `~/.cache/runevault-zindle`). Never the current folder, where the name could be one of
    /// the user's own files.
    std::string directory;
    /// A certificate file to trust instead of the system's store; empty for the system's.
    std::string caFile;
    /// Polled during the transfer; true aborts it (the ticker's owner is gone).
    std::function<bool()> cancelled;
};

/// The content of the file, or `error` = one of the ticker's failure messages and `detail`
/// naming the call that failed (for tests and tools; the ticker keeps only `error`).
struct FetchResult {
    std::string content;
    std::string error;
    std::string detail;
    bool Ok() const { return error.empty(); }
};

using Fetcher = std::function<FetchResult(const FetchRequest&)>;

/// The companion's fetch, DownloadTickerFile where the platform wants it: in a short-lived
/// helper process on POSIX (ticker/process), in the program itself on Windows, whose download
/// is the system's own library.
FetchResult FetchTickerFile(const FetchRequest& request);

}  // namespace ticker
