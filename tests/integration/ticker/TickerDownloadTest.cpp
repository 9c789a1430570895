#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "tests/common/RecordingTickerHost.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/TickerMessages.h"
#include "ticker/TickerText.h"
#include "ticker/download/TickerDownload.h"

namespace ticker {
namespace {

using namespace std::chrono_literals;
using tickertest::LoopbackHttpServer;
using tickertest::SelfSignedHttpsServer;
using tickertest::TempDir;
namespace fs = std::filesystem;

const std::string kGoodFile =
    "1/5/2020 9:07 AM\r\n12/31/2099 11:59 PM\r\n10\r\nVEXA\r\nHello from the loopback\r\n";

class TickerDownload : public ::testing::Test {
protected:
    FetchRequest Request(std::string url) {
        FetchRequest request;
        request.url = std::move(url);
        request.connectTimeoutMs = 2000;
        request.totalTimeoutMs = 5000;
        request.directory = dir.Path().string();
        return request;
    }
    fs::path TickerPath() const { return dir.Path() / kTickerFileName; }
    TempDir dir;
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST_F(TickerDownload, GoodFileIsReadAndDeleted) {
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
    EXPECT_FALSE(fs::exists(TickerPath()));
}

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(TickerDownload, DefaultFolderIsTheCacheFolderNeverTheCurrentOne) {
    // Started from the home folder, where "ticker.txt" is one of the user's own files.
    const fs::path home = dir.Path() / "home";
    fs::create_directory(home);
    std::ofstream(home / kTickerFileName) << "my own notes";
    ScopedEnvironment cache("XDG_CACHE_HOME", (dir.Path() / "cache").string());
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    const fs::path previous = fs::current_path();
    fs::current_path(home);
    FetchRequest request = Request(server.Url());
    request.directory.clear();
    const FetchResult result = DownloadTickerFile(request);
    fs::current_path(previous);

    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
    EXPECT_EQ(ReadWhole(home / kTickerFileName), "my own notes");
    const fs::path ours = dir.Path() / "cache" / "runevault-zindle";
    ASSERT_TRUE(fs::is_directory(ours));
    EXPECT_EQ(fs::status(ours).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(ours)) << "the file is deleted after reading";
}

struct HostileFolderCase {
    const char* name;
    /// Plants something at the folder's name and returns the folder to download into.
    std::function<fs::path(const fs::path& base)> plant;
};

TEST_F(TickerDownload, AFolderThatIsNotPrivatelyOursIsNeverUsed) {
    const HostileFolderCase cases[] = {
        {"a link to another folder",
         [](const fs::path& b) {
             fs::create_directory(b / "elsewhere");
             fs::create_directory_symlink(b / "elsewhere", b / "runevault-zindle");
             return b / "runevault-zindle";
         }},
        {"a folder others can write",
         [](const fs::path& b) {
             fs::create_directory(b / "runevault-zindle");
             ::chmod((b / "runevault-zindle").c_str(), 0777);
             return b / "runevault-zindle";
         }},
        {"a regular file",
         [](const fs::path& b) {
             std::ofstream(b / "runevault-zindle") << "x";
             return b / "runevault-zindle";
         }},
    };
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    for (const HostileFolderCase& c : cases) {
        TempDir base;
        FetchRequest request = Request(server.Url());
        request.directory = c.plant(base.Path()).string();
        const FetchResult result = DownloadTickerFile(request);
        EXPECT_EQ(result.error, kFailedToDownload) << c.name;
        EXPECT_FALSE(result.detail.empty()) << c.name;
        if (fs::exists(base.Path() / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(base.Path() / "elsewhere")) << c.name;
        }
    }
    EXPECT_EQ(server.Requests(), 0) << "refused before any download";
}

TEST_F(TickerDownload, MissingFolderIsCreatedForTheOwnerOnly) {
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    FetchRequest request = Request(server.Url());
    request.directory = (dir.Path() / "missing" / "runevault-zindle").string();
    const FetchResult result = DownloadTickerFile(request);
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(fs::status(request.directory).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TickerDownload, TwoCompanionsFetchingAtOnceEachReadTheirOwnFile) {
    const std::string otherFile =
        "1/5/2020 9:07 AM\n12/31/2099 11:59 PM\n10\nALL\nThe other companion's news\n";
    LoopbackHttpServer first(LoopbackHttpServer::Reply(200, kGoodFile));
    LoopbackHttpServer second(LoopbackHttpServer::Reply(200, otherFile));
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    auto fetchRepeatedly = [&](const LoopbackHttpServer& server, const std::string& expected) {
        for (int round = 0; round < kRounds; ++round) {
            const FetchResult result = DownloadTickerFile(Request(server.Url()));
            if (!result.Ok() || result.content != expected) {
                ++wrong;
            }
        }
    };
    std::thread a(fetchRepeatedly, std::cref(first), kGoodFile);
    std::thread b(fetchRepeatedly, std::cref(second), otherFile);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << 2 * kRounds << " fetches";
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "no file left behind";
}

TEST_F(TickerDownload, NulBytesAndBinaryJunkArriveUntouched) {
    std::string body = kGoodFile;
    body += '\0';
    for (int i = 0; i < 3000; ++i) {
        body += static_cast<char>((i * 37 + 11) % 256);
    }
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, body));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, body);
    const std::vector<TickerEntry> entries = ParseTickerFile(result.content);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Hello from the loopback");
}

TEST_F(TickerDownload, HttpErrorsFailTheDownloadAndLeaveNoFile) {
    for (const int status : {404, 500, 301}) {
        LoopbackHttpServer server(LoopbackHttpServer::Reply(status, "not here"));
        const FetchResult result = DownloadTickerFile(Request(server.Url()));
        EXPECT_EQ(result.error, kFailedToDownload) << status;
        EXPECT_EQ(result.content, "") << status;
        EXPECT_FALSE(fs::exists(TickerPath())) << status;
    }
}

TEST_F(TickerDownload, ServerThatNeverAnswersEndsAtTheTotalTimeOut) {
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    FetchRequest request = Request(server.Url());
    request.totalTimeoutMs = 700;
    const auto started = std::chrono::steady_clock::now();
    const FetchResult result = DownloadTickerFile(request);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("curl_easy_perform"), std::string::npos) << result.detail;
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 10s);
    EXPECT_FALSE(fs::exists(TickerPath()));
}

TEST_F(TickerDownload, CancelledTransferAbortsLongBeforeItsTimeOut) {
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    FetchRequest request = Request(server.Url());
    request.totalTimeoutMs = 60'000;
    request.cancelled = [] { return true; };
    const auto started = std::chrono::steady_clock::now();
    const FetchResult result = DownloadTickerFile(request);
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(TickerDownload, FiftyMebibyteBodyIsCappedWithOrWithoutItsLength) {
    for (const bool announced : {true, false}) {
        LoopbackHttpServer server(LoopbackHttpServer::Stream(50u * 1024 * 1024, announced));
        const FetchResult result = DownloadTickerFile(Request(server.Url()));
        EXPECT_EQ(result.error, kFailedToDownload) << announced;
        EXPECT_NE(result.detail.find(announced ? "Maximum file size" : "larger than"),
                  std::string::npos)
            << result.detail;
        EXPECT_TRUE(result.content.empty());
        EXPECT_FALSE(fs::exists(TickerPath())) << announced;
    }
}

TEST_F(TickerDownload, BodyOfExactlyTheCapIsAccepted) {
    LoopbackHttpServer server(LoopbackHttpServer::Stream(kMaxTickerFileBytes, false));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content.size(), kMaxTickerFileBytes);
}

TEST_F(TickerDownload, SymbolicLinkAtTheFileNameIsNeverWrittenThrough) {
    const fs::path target = dir.Path() / "precious.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, TickerPath());
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    // The complete download is renamed over the link itself, whatever it points to.
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
    EXPECT_EQ(ReadWhole(target), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(TickerPath())));
}

TEST_F(TickerDownload, ExistingRegularFileIsReplacedAndRemoved) {
    std::ofstream(TickerPath()) << std::string(5000, 'x');
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
    EXPECT_FALSE(fs::exists(TickerPath()));
}

TEST_F(TickerDownload, AnOptionLibcurlRefusesFailsTheDownloadByName) {
    const struct {
        const char* option;
        std::function<void(FetchRequest&)> spoil;
    } cases[] = {
        // Beyond curl_off_t: it would arrive as -1.
        {"CURLOPT_MAXFILESIZE_LARGE",
         [](FetchRequest& r) { r.maxBytes = std::numeric_limits<std::size_t>::max(); }},
        // Longer than libcurl takes any text option.
        {"CURLOPT_CAINFO", [](FetchRequest& r) { r.caFile = std::string(9 << 20, 'c'); }},
    };
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    for (const auto& c : cases) {
        FetchRequest request = Request(server.Url());
        c.spoil(request);
        const FetchResult result = DownloadTickerFile(request);
        EXPECT_EQ(result.error, kFailedToDownload) << c.option;
        EXPECT_NE(result.detail.find(std::string("curl_easy_setopt(") + c.option + ")"),
                  std::string::npos)
            << result.detail;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << c.option;
    }
    EXPECT_EQ(server.Requests(), 0) << "a transfer without its safeguards is never started";
}

TEST(TickerUrls, PlainHttpOnlyForLoopbackHosts) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.zindle.example/tickertext/ticker.txt", true},
        {"http://127.0.0.1:8080/ticker.txt", true},
        {"http://localhost/ticker.txt", true},
        {"http://[::1]:8080/ticker.txt", true},
        {"http://www.zindle.example/tickertext/ticker.txt", false},
        {"http://127.0.0.2/ticker.txt", false},
        {"http://localhost.zindle.example/ticker.txt", false},
        {"ftp://127.0.0.1/ticker.txt", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAllowedTickerUrl(c.url), c.allowed) << c.url;
    }
    FetchRequest request;
    request.url = "file:///etc/hostname";
    request.directory = fs::temp_directory_path().string();
    const FetchResult result = DownloadTickerFile(request);
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_EQ(result.content, "");
}

TEST_F(TickerDownload, RedirectOnlyToHttps) {
    LoopbackHttpServer target(LoopbackHttpServer::Reply(200, kGoodFile));
    LoopbackHttpServer server(LoopbackHttpServer::Redirect(target.Url()));
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("\"http\""), std::string::npos) << result.detail;
    EXPECT_EQ(target.Requests(), 0);
}

class TickerHttps : public TickerDownload {
protected:
    void SetUp() override {
        std::ofstream(served.Path() / "ticker.txt", std::ios::binary) << kGoodFile;
        server = std::make_unique<SelfSignedHttpsServer>(served.Path());
        if (!server->Available()) {
            GTEST_SKIP() << "openssl is not available to run a TLS server";
        }
    }
    TempDir served;
    std::unique_ptr<SelfSignedHttpsServer> server;
};

TEST_F(TickerHttps, SelfSignedCertificateIsRefused) {
    const FetchResult result = DownloadTickerFile(Request(server->Url("localhost", "/ticker.txt")));
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("self-signed"), std::string::npos) << result.detail;
    EXPECT_EQ(result.content, "");
    EXPECT_FALSE(fs::exists(TickerPath()));
}

TEST_F(TickerHttps, TrustedCertificateForTheRightHostIsAccepted) {
    FetchRequest request = Request(server->Url("localhost", "/ticker.txt"));
    request.caFile = server->CertificateFile().string();
    const FetchResult result = DownloadTickerFile(request);
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
}

TEST_F(TickerHttps, TrustedCertificateForAnotherHostIsRefused) {
    FetchRequest request = Request(server->Url("127.0.0.1", "/ticker.txt"));
    request.caFile = server->CertificateFile().string();
    const FetchResult result = DownloadTickerFile(request);
    EXPECT_EQ(result.error, kFailedToDownload);
    EXPECT_NE(result.detail.find("host name"), std::string::npos) << result.detail;
}

// The whole ticker thread against real servers, with a window host that only records.
using tickertest::RecordingHost;

TEST_F(TickerDownload, TickerThreadEndsWithinTheTimeOutWhenTheServerNeverAnswers) {
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    auto host = std::make_shared<RecordingHost>();
    StatusBarTicker ticker(DownloadTickerFile);
    TickerOptions options;
    options.connectTimeoutMs = 500;
    options.totalTimeoutMs = 800;
    options.directory = dir.Path().string();
    ticker.Configure(host, 1010, server.Url(), CompanionTags(), {255, 255, 255}, {255, 0, 0},
                     options);
    const auto started = std::chrono::steady_clock::now();
    ticker.Start();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);  // Start never waits
    EXPECT_EQ(ticker.State(), TickerState::Fetching);
    ASSERT_TRUE(ticker.WaitUntilSettled(10s));
    EXPECT_EQ(ticker.State(), TickerState::Ended);
    EXPECT_EQ(ticker.LastError(), kFailedToDownload);
    EXPECT_FALSE(host->presented.has_value());
}

TEST_F(TickerDownload, ClosingWhileTheServerNeverAnswersEndsAndJoinsTheThread) {
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    // Shared with the ticker thread through its copy of the fetcher: once the thread has
    // been joined, only the test's own reference is left.
    auto threadAlive = std::make_shared<int>(0);
    std::atomic<bool> fetching{false};
    {
        StatusBarTicker ticker([threadAlive, &fetching](const FetchRequest& request) {
            fetching = true;
            return DownloadTickerFile(request);
        });
        TickerOptions options;
        options.totalTimeoutMs = 60'000;  // far beyond any wait here: only cancelling ends it
        options.directory = dir.Path().string();
        ticker.Configure(std::make_shared<RecordingHost>(), 1010, server.Url(), CompanionTags(), {},
                         {}, options);
        ticker.Start();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while ((!fetching || server.Requests() == 0) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GT(server.Requests(), 0);
    }
    EXPECT_EQ(threadAlive.use_count(), 1) << "the ticker thread was left running";
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(TickerDownload, TickerThreadHandsOverTheEntriesOfAGoodFile) {
    LoopbackHttpServer server(LoopbackHttpServer::Reply(200, kGoodFile));
    auto host = std::make_shared<RecordingHost>();
    StatusBarTicker ticker(DownloadTickerFile);
    TickerOptions options;
    options.directory = dir.Path().string();
    ticker.Configure(host, 1010, server.Url(), CompanionTags(), {255, 255, 255}, {255, 0, 0},
                     options);
    ticker.Start();
    ASSERT_TRUE(ticker.WaitUntilSettled(10s));
    EXPECT_EQ(ticker.LastError(), "");
    std::lock_guard lock(host->mutex);
    ASSERT_TRUE(host->presented.has_value());
    ASSERT_EQ(host->presented->entries.size(), 1u);
    EXPECT_EQ(host->presented->entries[0].text, "Hello from the loopback");
    EXPECT_FALSE(fs::exists(TickerPath()));
}

TEST_F(TickerDownload, EmptyOrRecordlessBodyEndsAsAnEmptyTickerFile) {
    for (const std::string& body :
         {std::string(), std::string("just one line\n"), std::string("\0\0\0", 3)}) {
        LoopbackHttpServer server(LoopbackHttpServer::Reply(200, body));
        StatusBarTicker ticker(DownloadTickerFile);
        TickerOptions options;
        options.directory = dir.Path().string();
        ticker.Configure(std::make_shared<RecordingHost>(), 1010, server.Url(), CompanionTags(), {},
                         {}, options);
        ticker.Start();
        ASSERT_TRUE(ticker.WaitUntilSettled(10s));
        EXPECT_EQ(ticker.LastError(), kTickerFileEmpty);
    }
}

}  // namespace
}  // namespace ticker
