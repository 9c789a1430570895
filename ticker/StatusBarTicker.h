#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ticker/TickerFetch.h"
#include "ticker/TickerSession.h"
#include "ticker/TickerStatus.h"
#include "ticker/TickerWindowHost.h"

namespace ticker {

/// How long the owner's destructor waits for the ticker thread to end after telling it to
/// stop. A real download notices within about a second (libcurl's progress callback), so this
/// is only reached by a fetch that ignores the request; the thread is then left to finish
/// alone, which it can do safely (it shares nothing but the status).
inline constexpr long kThreadJoinLimitMs = 2'000;

/// What Configure may change beyond the fixed arguments: the download's bounds and where
/// "ticker.txt" lives (tests use short time-outs and a temporary folder), and the clock.
struct TickerOptions {
    long connectTimeoutMs = kConnectTimeoutMs;
    long totalTimeoutMs = kTotalTimeoutMs;
    std::size_t maxBytes = kMaxTickerFileBytes;
    /// Empty: the companion's cache folder (FetchRequest::directory).
    std::string directory;
    long joinLimitMs = kThreadJoinLimitMs;
    std::string caFile;
    /// Empty: LocalStandardTimeNow.
    NowFunction now;
};

/// The news ticker. The main window configures it and starts it; the ticker thread then
/// fetches and parses the file and hands the entries to the strip on the window's thread.
/// Nothing of this ever waits on the main thread, and a failure only ends the ticker, leaving
/// its message as the last error.
class StatusBarTicker {
public:
    /// `fetch` downloads and reads the file (DownloadTickerFile in the real program); without
    /// one every fetch fails as a failed download.
    explicit StatusBarTicker(Fetcher fetch = {});
    /// Tells the thread that nobody listens any more, which aborts a running download, and
    /// joins it, waiting at most the join limit (see kThreadJoinLimitMs), so closing the
    /// program never hangs on the network.
    virtual ~StatusBarTicker();
    StatusBarTicker(const StatusBarTicker&) = delete;
    StatusBarTicker& operator=(const StatusBarTicker&) = delete;

    /// Stores the values and clears the last error. `parent` stands for the main window;
    /// `anchorControlId` is the control whose rectangle the strip covers (1010).
    void Configure(std::shared_ptr<TickerWindowHost> parent, int anchorControlId,
                   std::string url, std::vector<std::string> tags, Rgb textColour,
                   Rgb backgroundColour, TickerOptions options = {});
    /// Starts the ticker thread and returns at once. A second call does nothing.
    void Start();

    std::string LastError() const;
    TickerState State() const;
    /// Waits until the ticker shows, idles or has ended; for tests and tools only.
    bool WaitUntilSettled(std::chrono::milliseconds timeout) const;

private:
    struct Config {
        std::shared_ptr<TickerWindowHost> parent;
        int anchorControlId = 0;
        std::string url;
        std::vector<std::string> tags;
        Rgb textColour;
        Rgb backgroundColour;
        TickerOptions options;
    };

    static void RunThread(Fetcher fetch, Config config, std::shared_ptr<TickerStatus> status);
    static void RunSteps(Fetcher fetch, Config config, std::shared_ptr<TickerStatus> status);

    Fetcher fetch;
    Config config;
    std::shared_ptr<TickerStatus> status;
    std::thread thread;
    bool started = false;
};

}  // namespace ticker
