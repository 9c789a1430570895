#include "ticker/process/TickerFetchProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>

#include "ticker/TickerFetch.h"
#include "ticker/TickerMessages.h"

extern char** environ;

namespace ticker {
namespace {

constexpr std::string_view kOkLine = "ok\n";
constexpr std::string_view kErrorLine = "error\n";
/// Room for the reply's first line and an error's two lines beside the content.
constexpr std::size_t kReplyOverheadBytes = 4096;
constexpr const char* kHelperName = "zindle-fetch";
constexpr const char* kInstalledHelper = ZINDLE_FETCH_HELPER_FROM_BINDIR;

FetchResult Failed(std::string detail) {
    FetchResult result;
    result.error = std::string(kFailedToDownload);
    result.detail = std::move(detail);
    return result;
}

std::string ErrnoText(const std::string& call, int error) {
    return call + ": " + std::system_category().message(error);
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool ParseCount(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && value >= 0;
}

bool IsExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

/// A child of ours on its way out: asked, waited for up to `graceMs`, then killed; reaped
/// either way so that no zombie is left. Its exit status, or -1 when it was killed.
int StopAndReap(pid_t child, int signal, long graceMs) {
    int status = 0;
    if (signal != 0) {
        ::kill(child, signal);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (true) {
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        if (reaped == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (reaped < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        ::poll(nullptr, 0, 10);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

}  // namespace

std::vector<std::string> FetchHelperArguments(const FetchRequest& request) {
    std::vector<std::string> arguments = {
        "--url",        request.url,
        "--connect-ms", std::to_string(request.connectTimeoutMs),
        "--total-ms",   std::to_string(request.totalTimeoutMs),
        "--max-bytes",  std::to_string(request.maxBytes)};
    if (!request.directory.empty()) {
        arguments.insert(arguments.end(), {"--directory", request.directory});
    }
    if (!request.caFile.empty()) {
        arguments.insert(arguments.end(), {"--ca-file", request.caFile});
    }
    return arguments;
}

bool ParseFetchHelperArguments(const std::vector<std::string>& arguments, FetchRequest& request,
                               std::string& error) {
    bool haveUrl = false;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        if (i + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        const std::string& value = arguments[i + 1];
        long count = 0;
        if (name == "--url") {
            request.url = value;
            haveUrl = true;
        } else if (name == "--directory") {
            request.directory = value;
        } else if (name == "--ca-file") {
            request.caFile = value;
        } else if (name == "--connect-ms" || name == "--total-ms" || name == "--max-bytes") {
            if (!ParseCount(value, count)) {
                error = "option " + name + " needs a whole number, not '" + value + "'";
                return false;
            }
            if (name == "--connect-ms") {
                request.connectTimeoutMs = count;
            } else if (name == "--total-ms") {
                request.totalTimeoutMs = count;
            } else {
                request.maxBytes = static_cast<std::size_t>(count);
            }
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
    }
    if (!haveUrl) {
        error = "no --url";
        return false;
    }
    return true;
}

std::string FormatFetchReply(const FetchResult& result) {
    if (result.Ok()) {
        return std::string(kOkLine) + result.content;
    }
    return std::string(kErrorLine) + OneLine(result.error) + "\n" + OneLine(result.detail) + "\n";
}

FetchResult ParseFetchReply(std::string_view reply, std::size_t maxBytes) {
    if (reply.starts_with(kOkLine)) {
        reply.remove_prefix(kOkLine.size());
        if (reply.size() > maxBytes) {
            return Failed("zindle-fetch: a reply of " + std::to_string(reply.size()) +
                          " bytes, over the limit of " + std::to_string(maxBytes));
        }
        FetchResult result;
        result.content.assign(reply);
        return result;
    }
    if (reply.starts_with(kErrorLine)) {
        reply.remove_prefix(kErrorLine.size());
        const std::size_t errorEnd = reply.find('\n');
        const std::size_t detailEnd =
            errorEnd == std::string_view::npos ? errorEnd : reply.find('\n', errorEnd + 1);
        if (detailEnd != std::string_view::npos && detailEnd + 1 == reply.size()) {
            const std::string_view error = reply.substr(0, errorEnd);
            // Only the ticker's own failures pass; anything else is a fault of the helper.
            if (error == kFailedToDownload || error == kFailedToOpen) {
                FetchResult result;
                result.error.assign(error);
                result.detail.assign(reply.substr(errorEnd + 1, detailEnd - errorEnd - 1));
                return result;
            }
        }
    }
    return Failed("zindle-fetch: a reply that is neither content nor a failure");
}

FetchResult FetchInHelperProcess(const FetchRequest& request,
                                 const std::filesystem::path& helper) {
    if (helper.empty()) {
        return Failed("zindle-fetch: not found beside the program");
    }
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return Failed(ErrnoText("pipe2", errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    const std::string program = helper.string();
    std::vector<std::string> arguments = FetchHelperArguments(request);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawnError =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawnError != 0) {
        ::close(pipeEnds[0]);
        return Failed(ErrnoText("posix_spawn " + program, spawnError));
    }

    const std::size_t replyLimit = request.maxBytes + kReplyOverheadBytes;
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(request.connectTimeoutMs + request.totalTimeoutMs +
                                  kHelperGraceMs);
    std::string reply;
    std::string fault;
    bool cancelled = false;
    char buffer[64 * 1024];
    while (true) {
        if (request.cancelled && request.cancelled()) {
            cancelled = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fault = "zindle-fetch: no answer within its time-outs";
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, kCancelPollMs);
        if (ready < 0 && errno != EINTR) {
            fault = ErrnoText("poll", errno);
            break;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            fault = ErrnoText("read", errno);
            break;
        }
        if (got == 0) {
            break;  // the helper has written all it will
        }
        reply.append(buffer, static_cast<std::size_t>(got));
        if (reply.size() > replyLimit) {
            fault = "zindle-fetch: a reply over the limit of " + std::to_string(replyLimit) +
                    " bytes";
            break;
        }
    }
    ::close(pipeEnds[0]);

    if (cancelled) {
        StopAndReap(child, SIGTERM, kStopGraceMs);
        return Failed("cancelled");
    }
    if (!fault.empty()) {
        StopAndReap(child, SIGKILL, 0);
        return Failed(fault);
    }
    // Its output closed, the helper is on its way out; a helper that keeps running without
    // it is stopped as a cancelled one is.
    const int status = StopAndReap(child, 0, kStopGraceMs);
    if (status != 0) {
        return Failed("zindle-fetch: ended with status " + std::to_string(status));
    }
    return ParseFetchReply(reply, request.maxBytes);
}

std::filesystem::path FindFetchHelper() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : FindFetchHelperBeside(self);
}

std::filesystem::path FindFetchHelperBeside(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / kHelperName, (folder / kInstalledHelper).lexically_normal()}) {
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

FetchResult FetchTickerFile(const FetchRequest& request) {
    return FetchInHelperProcess(request, FindFetchHelper());
}

}  // namespace ticker
