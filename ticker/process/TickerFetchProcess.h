#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ticker/TickerFetch.h"

namespace ticker {

/// The companion's ticker download on POSIX, run in a short-lived process of its own
/// (`zindle-fetch`, which calls DownloadTickerFile). The download's libraries (libcurl and its
/// TLS and directory-service libraries, several MiB of pages once loaded) are then never
/// mapped into the companion, which fetches one small file at start-up and then watches the
/// game for hours.
///
/// The helper is started directly (posix_spawn, no shell) with the request as separate
/// arguments, stdin from /dev/null and its standard output on a pipe; nothing else of the
/// companion's is inherited. The wait is bounded: the request's connect and total time-outs
/// plus kHelperGraceMs, after which the helper is killed. A request whose `cancelled` turns
/// true has the helper asked to stop (SIGTERM: it aborts the transfer and removes its partial
/// file), then killed after kStopGraceMs. Every failure of the helper itself (missing, killed,
/// a malformed reply) is "Failed to download ticker file" with the cause in `detail`.
FetchResult FetchInHelperProcess(const FetchRequest& request,
                                 const std::filesystem::path& helper);

/// The helper beside the running program: `zindle-fetch` in the program's own folder (a build
/// tree, an unpacked copy), else in `../libexec/runevault-zindle/` from it (an installed
/// system). Empty when neither is an executable file. FetchTickerFile (TickerFetch.h) runs the
/// download in the helper found here.
std::filesystem::path FindFetchHelper();
/// The same for the program at `program`.
std::filesystem::path FindFetchHelperBeside(const std::filesystem::path& program);

/// The helper's arguments for `request` (argv[1..]), and their reading back in the helper;
/// false with `error` set for arguments the helper does not know.
std::vector<std::string> FetchHelperArguments(const FetchRequest& request);
bool ParseFetchHelperArguments(const std::vector<std::string>& arguments, FetchRequest& request,
                               std::string& error);

/// What the helper writes on its standard output for `result`: "ok\n" and the content, or
/// "error\n", the error, "\n", the detail (newlines in them replaced by spaces), "\n".
std::string FormatFetchReply(const FetchResult& result);
/// The reply read back. A reply that is neither form, or content over `maxBytes`, is a
/// failed download naming the fault in `detail`.
FetchResult ParseFetchReply(std::string_view reply, std::size_t maxBytes);

/// Bounds of the wait for the helper beyond the request's own time-outs.
inline constexpr long kHelperGraceMs = 5'000;
inline constexpr long kStopGraceMs = 2'000;
/// How often the wait looks at the request's `cancelled`.
inline constexpr int kCancelPollMs = 100;

}  // namespace ticker
