// zindle-fetch: the companion's ticker download in a process of its own, so that the download's
// libraries never live in the companion. It is started by the companion with the request as
// arguments and answers on its standard output (ticker/process/TickerFetchProcess.h); SIGTERM
// aborts the transfer, which then removes its partial file.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "ticker/download/TickerDownload.h"
#include "ticker/process/TickerFetchProcess.h"

namespace {

volatile sig_atomic_t stopAsked = 0;

void OnStop(int) { stopAsked = 1; }

bool WriteAll(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // The companion's thread that started it may be gone without asking it to stop (the
    // program killed): it stops then too, rather than finishing a download no one reads.
    const pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != starter) {
        return 1;
    }
    // A blocked SIGTERM, inherited from the thread that started it, would leave it deaf.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);

    ticker::FetchRequest request;
    std::string error;
    if (!ticker::ParseFetchHelperArguments(std::vector<std::string>(argv + 1, argv + argc),
                                           request, error)) {
        std::fprintf(stderr, "zindle-fetch: %s\n", error.c_str());
        return 2;
    }
    request.cancelled = [] { return stopAsked != 0; };
    const ticker::FetchResult result = ticker::DownloadTickerFile(request);
    return WriteAll(ticker::FormatFetchReply(result)) ? 0 : 1;
}
