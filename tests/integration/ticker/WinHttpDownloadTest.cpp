// The WinHTTP download against a server this test runs on the loopback interface.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off: winsock2.h must come before windows.h
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ticker/TickerFile.h"
#include "ticker/TickerMessages.h"
#include "ticker/download/TickerDownload.h"
#include "tests/integration/ticker/WinsockLoopbackServer.h"

namespace ticker {
namespace {

using tickertest::LoopbackServer;

namespace fs = std::filesystem;

const std::string kGoodFile =
    "1/5/2020 9:07 AM\r\n12/31/2099 11:59 PM\r\n10\r\nVEXA\r\nHello from the loopback\r\n";

/// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() / ("zindle-winhttp-test-" + std::to_string(stamp));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

class WinHttpDownload : public ::testing::Test {
protected:
    FetchRequest Request(std::string url) const {
        FetchRequest request;
        request.url = std::move(url);
        request.connectTimeoutMs = 2000;
        request.totalTimeoutMs = 5000;
        request.directory = dir.Path().string();
        return request;
    }
    TempDir dir;
};

TEST_F(WinHttpDownload, AGoodBodyIsReadWholeAndItsFileDeleted) {
    std::string body = kGoodFile;
    body += '\0';  // binary bytes arrive untouched
    for (int i = 0; i < 40000; ++i) {
        body += static_cast<char>((i * 37 + 11) % 256);
    }
    LoopbackServer server({200, body});
    const FetchResult result = DownloadTickerFile(Request(server.Url()));
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, body);
    EXPECT_TRUE(fs::is_empty(dir.Path()))
        << "neither ticker.txt nor a temporary is left: "
        << (fs::is_empty(dir.Path()) ? "" : fs::directory_iterator(dir.Path())->path().string());
    EXPECT_EQ(server.LastRequest().rfind("GET /tickertext/ticker.txt HTTP/1.1\r\n", 0), 0u)
        << server.LastRequest();
    const std::vector<TickerEntry> entries = ParseTickerFile(result.content);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Hello from the loopback");
}

TEST_F(WinHttpDownload, FailuresLeaveNothingBehindAndNameWhatFailed) {
    const struct {
        const char* name;
        LoopbackServer::Answer answer;
        std::size_t maxBytes;
        const char* mentions;
    } cases[] = {
        {"not found", {404, "no such file"}, kMaxTickerFileBytes, "HTTP status 404"},
        {"server error", {500, kGoodFile}, kMaxTickerFileBytes, "HTTP status 500"},
        {"larger than allowed", {200, std::string(5000, 'x')}, 4096, "larger than 4096"},
        {"no reply within the time-out", {200, "", true}, kMaxTickerFileBytes, "WinHttp"},
    };
    for (const auto& c : cases) {
        LoopbackServer server(c.answer);
        FetchRequest request = Request(server.Url());
        request.maxBytes = c.maxBytes;
        request.totalTimeoutMs = 1500;
        const FetchResult result = DownloadTickerFile(request);
        EXPECT_EQ(result.error, kFailedToDownload) << c.name;
        EXPECT_NE(result.detail.find(c.mentions), std::string::npos)
            << c.name << ": " << result.detail;
        EXPECT_TRUE(result.content.empty()) << c.name;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << c.name << ": the partial file is removed";
        EXPECT_EQ(server.Requests(), 1) << c.name;
    }
}

TEST_F(WinHttpDownload, ANothingListeningPortFailsWithTheCallNamed) {
    unsigned short closedPort = 0;
    {
        LoopbackServer gone({200, kGoodFile});
        closedPort = static_cast<unsigned short>(std::stoi(gone.Url().substr(17)));
    }
    // Plain HTTP without a proxy, and HTTPS through the system's proxy settings.
    for (const char* scheme : {"http", "https"}) {
        const FetchResult result = DownloadTickerFile(
            Request(std::string(scheme) + "://127.0.0.1:" + std::to_string(closedPort) +
                    "/tickertext/ticker.txt"));
        EXPECT_EQ(result.error, kFailedToDownload) << scheme;
        EXPECT_EQ(result.detail.rfind("WinHttp", 0), 0u) << scheme << ": " << result.detail;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << scheme;
    }
}

TEST_F(WinHttpDownload, OnlyHttpsOrALoopbackAddressIsFetched) {
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {"https://news.example/tickertext/ticker.txt", true},
        {"https://news.example:8443/tickertext/ticker.txt?x=1", true},
        {"http://127.0.0.1:8080/tickertext/ticker.txt", true},
        {"http://localhost/tickertext/ticker.txt", true},
        {"http://news.example/tickertext/ticker.txt", false},
        {"http://127.0.0.1.news.example/ticker.txt", false},
        {"http://10.0.0.1/ticker.txt", false},
        {"ftp://127.0.0.1/ticker.txt", false},
        {"file:///C:/ticker.txt", false},
        {"https://news.example/ticker .txt", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAllowedTickerUrl(c.url), c.allowed) << c.url;
    }
    // A refused address is never contacted: the server on the loopback sees nothing, nothing
    // is written.
    LoopbackServer server({200, kGoodFile});
    const std::string port = server.Url().substr(17, server.Url().find('/', 17) - 17);
    for (const std::string& url : {std::string("http://news.example/tickertext/ticker.txt"),
                                   "ftp://127.0.0.1:" + port + "/tickertext/ticker.txt"}) {
        const FetchResult result = DownloadTickerFile(Request(url));
        EXPECT_EQ(result.error, kFailedToDownload) << url;
        EXPECT_EQ(result.detail.rfind("refused address", 0), 0u) << result.detail;
    }
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(WinHttpDownload, TheDefaultFolderIsTheCacheUnderLocalAppDataNeverTheCurrentOne) {
    // Started from a folder where "ticker.txt" is one of the user's own files.
    const fs::path current = dir.Path() / "documents";
    fs::create_directory(current);
    std::ofstream(current / kTickerFileName) << "my own notes";
    const fs::path local = dir.Path() / "Local";
    wchar_t old[MAX_PATH];
    const DWORD oldLength = ::GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(current);

    LoopbackServer server({200, kGoodFile});
    FetchRequest request = Request(server.Url());
    request.directory.clear();
    const FetchResult result = DownloadTickerFile(request);

    fs::current_path(previous);
    ::SetEnvironmentVariableW(L"LOCALAPPDATA",
                              oldLength > 0 && oldLength < MAX_PATH ? old : nullptr);
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(result.content, kGoodFile);
    std::ifstream mine(current / kTickerFileName);
    std::stringstream text;
    text << mine.rdbuf();
    EXPECT_EQ(text.str(), "my own notes");
    const fs::path cache = local / "Runevault Zindle" / "Cache";
    ASSERT_TRUE(fs::is_directory(cache));
    EXPECT_TRUE(fs::is_empty(cache)) << "the file is deleted after reading";
}

}  // namespace
}  // namespace ticker
