#include "ticker/StatusBarTicker.h"

#include <system_error>
#include <thread>
#include <utility>

#include "ticker/LocalStandardTime.h"
#include "ticker/TickerFile.h"
#include "ticker/TickerMessages.h"

namespace ticker {

StatusBarTicker::StatusBarTicker(Fetcher fetch)
    : fetch(std::move(fetch)), status(std::make_shared<TickerStatus>()) {}

StatusBarTicker::~StatusBarTicker() {
    status->Cancel();
    if (!thread.joinable()) {
        return;
    }
    if (status->WaitUntilThreadEnded(std::chrono::milliseconds(config.options.joinLimitMs))) {
        thread.join();
    } else {
        thread.detach();
    }
}

void StatusBarTicker::Configure(std::shared_ptr<TickerWindowHost> parent, int anchorControlId,
                                std::string url, std::vector<std::string> tags,
                                Rgb textColour, Rgb backgroundColour, TickerOptions options) {
    config = Config{std::move(parent), anchorControlId, std::move(url),   std::move(tags),
                    textColour,        backgroundColour, std::move(options)};
    status->ClearLastError();
}

void StatusBarTicker::Start() {
    if (started) {
        return;
    }
    started = true;
    status->SetState(TickerState::Fetching);
    try {
        thread = std::thread(RunThread, fetch, config, status);
    } catch (const std::system_error&) {
        // No thread, no ticker; the program runs on without it.
        status->SetState(TickerState::Ended);
    }
}

std::string StatusBarTicker::LastError() const {
    return status->LastError();
}

TickerState StatusBarTicker::State() const {
    return status->State();
}

bool StatusBarTicker::WaitUntilSettled(std::chrono::milliseconds timeout) const {
    return status->WaitUntilSettled(timeout);
}

// The ticker thread. It owns copies of everything it reads and shares only `status`.
void StatusBarTicker::RunThread(Fetcher fetch, Config config,
                                std::shared_ptr<TickerStatus> status) {
    // Last of all, after every other local is gone, so a join that follows waits for nothing.
    struct EndMark {
        std::shared_ptr<TickerStatus> status;
        ~EndMark() { status->MarkThreadEnded(); }
    } endMark{status};
    RunSteps(std::move(fetch), std::move(config), std::move(status));
}

void StatusBarTicker::RunSteps(Fetcher fetch, Config config, std::shared_ptr<TickerStatus> status) {
    if (!fetch) {
        status->Fail(kFailedToDownload);
        return;
    }
    FetchRequest request;
    request.url = config.url;
    request.connectTimeoutMs = config.options.connectTimeoutMs;
    request.totalTimeoutMs = config.options.totalTimeoutMs;
    request.maxBytes = config.options.maxBytes;
    request.directory = config.options.directory;
    request.caFile = config.options.caFile;
    request.cancelled = [status] { return status->IsCancelled(); };

    FetchResult fetched = fetch(request);
    if (!fetched.Ok()) {
        status->Fail(fetched.error);
        return;
    }
    std::vector<TickerEntry> entries = ParseTickerFile(fetched.content);
    fetched.content.clear();
    if (entries.empty()) {
        status->Fail(kTickerFileEmpty);
        return;
    }
    if (!config.parent) {
        status->Fail(kWrongResourceId);
        return;
    }

    TickerPresentation presentation;
    presentation.anchorControlId = config.anchorControlId;
    presentation.entries = std::move(entries);
    presentation.tags = config.tags;
    presentation.textColour = config.textColour;
    presentation.backgroundColour = config.backgroundColour;
    presentation.now = config.options.now ? config.options.now : NowFunction(LocalStandardTimeNow);
    presentation.status = status;
    const bool handedOver = status->RunUnlessCancelled(
        [&] { config.parent->Present(std::move(presentation)); });
    if (!handedOver) {
        status->SetState(TickerState::Ended);
    }
}

}  // namespace ticker
