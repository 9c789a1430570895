#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "LoopbackServer.h"
#include "tests/common/QtEventWait.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/TickerMessages.h"
#include "ticker/TickerText.h"
#include "ticker/download/TickerDownload.h"
#include "ticker/qt/QtTickerWindowHost.h"

namespace ticker {
namespace {

using tickertest::LoopbackHttpServer;
using tickertest::TempDir;

using qttest::ProcessEventsUntil;

// A bare main window: 227 x 328 with the hidden anchor control 1010 at the bottom right.
std::unique_ptr<QWidget> BareMainWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(227, 328);
    auto* anchor = new QWidget(window.get());
    anchor->setProperty("controlId", 1010);
    anchor->setGeometry(227 - 75, 328 - 17, 71, 14);
    anchor->hide();
    window->show();
    return window;
}

TickerOptions FastOptions(const TempDir& dir) {
    TickerOptions options;
    options.connectTimeoutMs = 500;
    options.totalTimeoutMs = 1500;
    options.directory = dir.Path().string();
    options.now = [] { return platform::LocalDateTime{2030, 6, 1, 12, 0, 0}; };
    return options;
}

TEST(TickerWindow, DownloadedNewsAppearsInTheStripOverTheAnchor) {
    TempDir dir;
    LoopbackHttpServer server(LoopbackHttpServer::Reply(
        200, "1/1/2030 0:00\n12/31/2030 0:00\n30\nVEXA\nFresh news from the maker\n"));
    auto window = BareMainWindow();
    auto host = std::make_shared<QtTickerWindowHost>(window.get());
    StatusBarTicker ticker(DownloadTickerFile);
    ticker.Configure(host, 1010, server.Url(), CompanionTags(), {255, 255, 255}, {255, 0, 0},
                     FastOptions(dir));
    ticker.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticker.State() == TickerState::Showing; }))
        << ticker.LastError();
    ASSERT_NE(host->Strip(), nullptr);
    EXPECT_EQ(host->Strip()->Session().Text(), "Fresh news from the maker");
    EXPECT_EQ(host->Strip()->geometry(), QRect(152, 311, 71, 14));
    EXPECT_TRUE(host->Strip()->isVisible());
    EXPECT_EQ(ticker.LastError(), "");
}

// The window's own timers keep their pace while the ticker waits on a server that never
// answers: nothing on the GUI thread waits for the ticker.
TEST(TickerWindow, GuiTimersRunOnTimeWhileTheServerNeverAnswers) {
    TempDir dir;
    LoopbackHttpServer server(LoopbackHttpServer::Silent());
    auto window = BareMainWindow();
    auto host = std::make_shared<QtTickerWindowHost>(window.get());
    StatusBarTicker ticker(DownloadTickerFile);
    ticker.Configure(host, 1010, server.Url(), CompanionTags(), {255, 255, 255}, {255, 0, 0},
                     FastOptions(dir));

    QElapsedTimer sinceStart;
    sinceStart.start();
    ticker.Start();
    qint64 firedAtMs = -1;
    QTimer::singleShot(200, [&] { firedAtMs = sinceStart.elapsed(); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return firedAtMs >= 0; }));
    EXPECT_EQ(ticker.State(), TickerState::Fetching);  // the download is still hanging
    EXPECT_LT(firedAtMs, 1000);

    ASSERT_TRUE(ProcessEventsUntil([&] { return ticker.State() == TickerState::Ended; }));
    EXPECT_EQ(ticker.LastError(), kFailedToDownload);
    EXPECT_EQ(host->Strip(), nullptr);
}

TEST(TickerWindow, WindowClosedBeforeTheNewsArrivesEndsQuietly) {
    TempDir dir;
    LoopbackHttpServer server(
        LoopbackHttpServer::Reply(200, "1/1/2030 0:00\n12/31/2030 0:00\n30\nVEXA\nToo late\n"));
    auto window = BareMainWindow();
    auto host = std::make_shared<QtTickerWindowHost>(window.get());
    StatusBarTicker ticker(DownloadTickerFile);
    ticker.Configure(host, 1010, server.Url(), CompanionTags(), {255, 255, 255}, {255, 0, 0},
                     FastOptions(dir));
    window.reset();
    ticker.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticker.State() == TickerState::Ended; }));
    EXPECT_EQ(ticker.LastError(), kWrongResourceId);
}

}  // namespace
}  // namespace ticker

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
