#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "ticker/TickerMessages.h"
#include "ticker/process/TickerFetchProcess.h"

// The ticker's download in its helper process: what the companion gets back is what the
// download gave, whatever the helper does, and no helper outlives the fetch.
namespace ticker {
namespace {

using namespace std::chrono_literals;
using tickertest::LoopbackHttpServer;
using tickertest::TempDir;
namespace fs = std::filesystem;

const fs::path kHelper = ZINDLE_FETCH_HELPER;

class TickerFetchProcess : public ::testing::Test {
protected:
    FetchRequest Request(std::string url) {
        FetchRequest request;
        request.url = std::move(url);
        request.connectTimeoutMs = 2000;
        request.totalTimeoutMs = 5000;
        request.directory = (dir.Path() / "cache").string();
        return request;
    }
    /// A stand-in helper: a shell script with `body`.
    fs::path Script(const std::string& name, const std::string& body) {
        const fs::path path = dir.Path() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    /// Whether a child of this process is still there (running or unreaped).
    static bool AnyChildLeft() {
        errno = 0;
        return !(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
    }
    TempDir dir;
};

TEST_F(TickerFetchProcess, ContentArrivesWholeAndTheFileIsGone) {
    const std::string binary("1/5/2020 9:07 AM\r\n\0\xff\n\nok\nerror\n", 30);
    for (const std::string& body : {std::string("news\r\n"), binary, std::string()}) {
        LoopbackHttpServer server(LoopbackHttpServer::Reply(200, body));
        const FetchResult result = FetchInHelperProcess(Request(server.Url()), kHelper);
        EXPECT_TRUE(result.Ok()) << result.error << ": " << result.detail;
        EXPECT_EQ(result.content, body);
        EXPECT_FALSE(fs::exists(dir.Path() / "cache" / kTickerFileName));
    }
    EXPECT_FALSE(AnyChildLeft());
}

TEST_F(TickerFetchProcess, TheDownloadsOwnFailureComesBackWithItsDetail) {
    LoopbackHttpServer server(LoopbackHttpServer::Reply(404, "not here"));
    const FetchResult result = FetchInHelperProcess(Request(server.Url()), kHelper);
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("404"), std::string::npos) << result.detail;

    // A plain-HTTP address off the loopback is refused by the helper as in the program.
    const FetchResult refused =
        FetchInHelperProcess(Request("http://example.invalid/ticker.txt"), kHelper);
    EXPECT_EQ(refused.error, kFailedToDownload);
    EXPECT_FALSE(AnyChildLeft());
}

TEST_F(TickerFetchProcess, CancellingStopsTheHelperAndLeavesNoPartialFile) {
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    FetchRequest request = Request(server.Url());
    request.totalTimeoutMs = 60'000;
    const auto started = std::chrono::steady_clock::now();
    request.cancelled = [&] { return std::chrono::steady_clock::now() - started > 300ms; };
    const FetchResult result = FetchInHelperProcess(request, kHelper);
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_EQ(result.detail, "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_FALSE(AnyChildLeft());
    if (fs::exists(dir.Path() / "cache")) {
        EXPECT_TRUE(fs::is_empty(dir.Path() / "cache"));
    }
}

TEST_F(TickerFetchProcess, AHelperThatMisbehavesIsAFailedDownloadNamingWhy) {
    struct Case {
        const char* name;
        std::string body;
        std::string detailPart;
    };
    const std::vector<Case> cases = {
        {"silent", "exit 0", "neither content nor a failure"},
        {"failing", "echo ok; exit 3", "ended with status 3"},
        {"foreign-error", "printf 'error\\nrm -rf\\nx\\n'", "neither content nor a failure"},
        {"flooding", "printf 'ok\\n'; head -c 200000 /dev/zero", "over the limit"},
        {"killed", "kill -9 $$", "ended with status -1"},
    };
    for (const Case& c : cases) {
        FetchRequest request = Request("http://127.0.0.1:9/");
        request.maxBytes = 1000;
        const FetchResult result = FetchInHelperProcess(request, Script(c.name, c.body));
        EXPECT_EQ(result.error, kFailedToDownload) << c.name;
        EXPECT_EQ(result.content, "") << c.name;
        EXPECT_NE(result.detail.find(c.detailPart), std::string::npos)
            << c.name << ": " << result.detail;
    }
    const FetchResult missing =
        FetchInHelperProcess(Request("http://127.0.0.1:9/"), dir.Path() / "no-such-helper");
    EXPECT_EQ(missing.error, kFailedToDownload);
    EXPECT_NE(missing.detail.find("posix_spawn"), std::string::npos) << missing.detail;
    EXPECT_EQ(FetchInHelperProcess(Request("http://127.0.0.1:9/"), {}).error, kFailedToDownload);
    EXPECT_FALSE(AnyChildLeft());
}

TEST_F(TickerFetchProcess, AHelperThatNeverAnswersIsKilledAfterTheTimeOuts) {
    FetchRequest request = Request("http://127.0.0.1:9/");
    request.connectTimeoutMs = 100;
    request.totalTimeoutMs = 100;
    const FetchResult result =
        FetchInHelperProcess(request, Script("hanging", "exec sleep 600"));
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("no answer"), std::string::npos) << result.detail;
    EXPECT_FALSE(AnyChildLeft());
}

TEST_F(TickerFetchProcess, TheRequestReachesTheHelperAsItWasMade) {
    FetchRequest request;
    request.url = "https://news.example/ticker?a=1&b=--url";
    request.connectTimeoutMs = 1234;
    request.totalTimeoutMs = 5678;
    request.maxBytes = 99;
    request.directory = "/tmp/a folder; rm -rf ~";
    request.caFile = "--directory";
    FetchRequest back;
    std::string error;
    ASSERT_TRUE(ParseFetchHelperArguments(FetchHelperArguments(request), back, error)) << error;
    EXPECT_EQ(back.url, request.url);
    EXPECT_EQ(back.connectTimeoutMs, 1234);
    EXPECT_EQ(back.totalTimeoutMs, 5678);
    EXPECT_EQ(back.maxBytes, 99u);
    EXPECT_EQ(back.directory, request.directory);
    EXPECT_EQ(back.caFile, request.caFile);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"--url"},
                                               {"--url", "x", "--total-ms", "-1"},
                                               {"--url", "x", "--max-bytes", "12k"},
                                               {"--url", "x", "--shell", "sh"}}) {
        EXPECT_FALSE(ParseFetchHelperArguments(bad, back, error)) << bad.size();
    }
}

TEST_F(TickerFetchProcess, TheHelperIsFoundBesideTheProgramOrInItsLibexecFolder) {
    const fs::path bin = dir.Path() / "usr" / "bin";
    const fs::path libexec = dir.Path() / "usr" / "libexec" / "runevault-zindle";
    fs::create_directories(bin);
    fs::create_directories(libexec);
    const fs::path program = bin / "zindle";
    EXPECT_EQ(FindFetchHelperBeside(program), fs::path());

    std::ofstream(libexec / "zindle-fetch") << "x";
    EXPECT_EQ(FindFetchHelperBeside(program), fs::path()) << "not executable";
    fs::permissions(libexec / "zindle-fetch", fs::perms::owner_all);
    EXPECT_EQ(FindFetchHelperBeside(program), libexec / "zindle-fetch");

    fs::create_directory(bin / "zindle-fetch");
    EXPECT_EQ(FindFetchHelperBeside(program), libexec / "zindle-fetch") << "a folder is no helper";
    fs::remove(bin / "zindle-fetch");
    std::ofstream(bin / "zindle-fetch") << "x";
    fs::permissions(bin / "zindle-fetch", fs::perms::owner_all);
    EXPECT_EQ(FindFetchHelperBeside(program), bin / "zindle-fetch");
}

TEST(TickerFetchReply, RepliesAreReadBackOrRefused) {
    struct Case {
        std::string reply;
        bool ok;
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"ok\nnews", true, "news", ""},
        {"ok\n", true, "", ""},
        {"ok\n0123456789", true, "0123456789", ""},
        {"ok\n0123456789X", false, "", std::string(kFailedToDownload)},
        {"error\nFailed to open ticker file\nread: gone\n", false, "",
         std::string(kFailedToOpen)},
        {"error\nFailed to download ticker file\n\n", false, "", std::string(kFailedToDownload)},
        {"error\nFailed to download ticker file\nno end", false, "",
         std::string(kFailedToDownload)},
        {"error\nSomething else\nx\n", false, "", std::string(kFailedToDownload)},
        {"OK\nnews", false, "", std::string(kFailedToDownload)},
        {"", false, "", std::string(kFailedToDownload)},
    };
    for (const Case& c : cases) {
        const FetchResult result = ParseFetchReply(c.reply, 10);
        EXPECT_EQ(result.Ok(), c.ok) << c.reply;
        EXPECT_EQ(result.content, c.content) << c.reply;
        EXPECT_EQ(result.error, c.error) << c.reply;
    }
    FetchResult failed;
    failed.error = std::string(kFailedToDownload);
    failed.detail = "line one\nline two";
    const FetchResult back = ParseFetchReply(FormatFetchReply(failed), 10);
    EXPECT_EQ(back.error, failed.error);
    EXPECT_EQ(back.detail, "line one line two");
}

}  // namespace
}  // namespace ticker
