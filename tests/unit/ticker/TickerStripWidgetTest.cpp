#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QThread>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/common/QtEventWait.h"
#include "ticker/TickerMessages.h"
#include "ticker/TickerText.h"
#include "ticker/qt/QtTickerWindowHost.h"
#include "ticker/qt/TickerStripWidget.h"

namespace ticker {
namespace {

using platform::LocalDateTime;

const LocalDateTime kNow{2020, 1, 5, 12, 0, 0};

using qttest::ProcessEventsUntil;

// A bare main window with the ticker's anchor control 1010 placed as the window places it.
struct BareWindow {
    BareWindow() : window(std::make_unique<QWidget>()) {
        window->resize(227, 328);
        anchor = new QWidget(window.get());
        anchor->setObjectName("1010");
        anchor->setGeometry(227 - 75, 328 - 17, 71, 14);
        anchor->hide();
        window->show();
    }
    std::unique_ptr<QWidget> window;
    QWidget* anchor;
};

TickerPresentation Presentation(std::string text, int duration,
                                LocalDateTime start = {2020, 1, 1, 0, 0, 0},
                                LocalDateTime end = {2020, 12, 31, 0, 0, 0}) {
    TickerPresentation p;
    p.anchorControlId = 1010;
    p.entries = {TickerEntry{start, end, duration, "VEXA", std::move(text)}};
    p.tags = CompanionTags();
    p.textColour = {255, 255, 255};
    p.backgroundColour = {255, 0, 0};
    p.now = [] { return kNow; };
    p.status = std::make_shared<TickerStatus>();
    p.status->SetState(TickerState::Fetching);
    return p;
}

// Hands the presentation over from another thread, as the ticker thread does.
void PresentFromWorker(const std::shared_ptr<QtTickerWindowHost>& host, TickerPresentation p) {
    std::thread worker([host, p = std::move(p)]() mutable { host->Present(std::move(p)); });
    worker.join();
}

TEST(TickerStrip, CoversTheAnchorWhiteOnRedWithItsTimersOnTheGuiThread) {
    BareWindow bare;
    auto host = std::make_shared<QtTickerWindowHost>(bare.window.get());
    TickerPresentation p = Presentation("News", 10);
    const auto status = p.status;
    PresentFromWorker(host, std::move(p));
    ASSERT_TRUE(ProcessEventsUntil([&] { return host->Strip() != nullptr; }));

    TickerStripWidget* strip = host->Strip();
    EXPECT_EQ(status->State(), TickerState::Showing);
    EXPECT_EQ(strip->geometry(), QRect(152, 311, 71, 14));
    EXPECT_EQ(strip->parentWidget(), bare.window.get());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->thread(), QThread::currentThread());
    EXPECT_TRUE(strip->ScrollTimer().isActive());
    EXPECT_EQ(strip->ScrollTimer().interval(), 150);
    EXPECT_TRUE(strip->SecondTimer().isActive());
    EXPECT_EQ(strip->SecondTimer().interval(), 1000);
    EXPECT_EQ(strip->Session().Text(), "News");

    const QImage image = strip->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    // Text pixels: white, or white blended into red at the glyphs' smoothed edges.
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            EXPECT_EQ(pixel.red(), 255);
            textPixels += pixel.green() > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
}

TEST(TickerStrip, LongTextScrollsOnePaintAtATimeShortTextStandsStill) {
    BareWindow bare;
    auto host = std::make_shared<QtTickerWindowHost>(bare.window.get());
    PresentFromWorker(host, Presentation(std::string(200, 'W'), 10));
    ASSERT_TRUE(ProcessEventsUntil([&] { return host->Strip() != nullptr; }));
    TickerStripWidget* strip = host->Strip();
    ASSERT_LT(strip->FitCount(strip->Session().Text()), 200u);
    const std::size_t before = strip->Session().ScrollIndex();
    strip->grab();
    strip->grab();
    EXPECT_EQ(strip->Session().ScrollIndex(), before + 2);

    BareWindow other;
    auto shortHost = std::make_shared<QtTickerWindowHost>(other.window.get());
    PresentFromWorker(shortHost, Presentation("Hi", 10));
    ASSERT_TRUE(ProcessEventsUntil([&] { return shortHost->Strip() != nullptr; }));
    EXPECT_EQ(shortHost->Strip()->FitCount("Hi"), 2u);
    shortHost->Strip()->grab();
    EXPECT_EQ(shortHost->Strip()->Session().ScrollIndex(), 0u);
}

TEST(TickerStrip, DestroyedWhenTheTextRunsOut) {
    BareWindow bare;
    auto host = std::make_shared<QtTickerWindowHost>(bare.window.get());
    TickerPresentation p = Presentation("Brief", 2);
    const auto status = p.status;
    PresentFromWorker(host, std::move(p));
    ASSERT_TRUE(ProcessEventsUntil([&] { return host->Strip() != nullptr; }));
    host->Strip()->OnSecondTimer();  // counter 0
    host->Strip()->OnSecondTimer();  // counter 1
    ASSERT_NE(host->Strip(), nullptr);
    EXPECT_EQ(status->State(), TickerState::Showing);
    host->Strip()->OnSecondTimer();  // counter 2: nothing left
    EXPECT_TRUE(ProcessEventsUntil([&] { return host->Strip() == nullptr; }));
    EXPECT_EQ(status->State(), TickerState::Ended);
    EXPECT_EQ(status->LastError(), "");
}

TEST(TickerStrip, PastPeriodStaysHiddenAndEndsAtTheFirstSecondTick) {
    BareWindow bare;
    auto host = std::make_shared<QtTickerWindowHost>(bare.window.get());
    TickerPresentation p = Presentation("Old", 10, {2019, 1, 1, 0, 0, 0}, {2019, 12, 31, 0, 0, 0});
    const auto status = p.status;
    PresentFromWorker(host, std::move(p));
    ASSERT_TRUE(ProcessEventsUntil([&] { return host->Strip() != nullptr; }));
    EXPECT_EQ(status->State(), TickerState::Idle);
    EXPECT_FALSE(host->Strip()->isVisible());
    host->Strip()->OnSecondTimer();
    EXPECT_TRUE(ProcessEventsUntil([&] { return host->Strip() == nullptr; }));
    EXPECT_EQ(status->State(), TickerState::Ended);
}

TEST(TickerStrip, WindowFailuresKeepTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(BareWindow&)> spoil;
        std::string_view message;
    } cases[] = {
        {"anchor missing", [](BareWindow& w) { delete w.anchor; }, kWrongResourceId},
        {"anchor without size", [](BareWindow& w) { w.anchor->resize(0, 14); }, kFailedToGetSize},
        {"window closed before the hand-over", [](BareWindow& w) { w.window.reset(); },
         kWrongResourceId},
    };
    for (const Case& c : cases) {
        BareWindow bare;
        auto host = std::make_shared<QtTickerWindowHost>(bare.window.get());
        TickerPresentation p = Presentation("News", 10);
        const auto status = p.status;
        PresentFromWorker(host, std::move(p));
        c.spoil(bare);
        ASSERT_TRUE(ProcessEventsUntil([&] { return status->State() == TickerState::Ended; }))
            << c.name;
        EXPECT_EQ(status->LastError(), c.message) << c.name;
        EXPECT_EQ(host->Strip(), nullptr) << c.name;
    }
}

TEST(TickerStrip, AnchorFoundByControlIdProperty) {
    QWidget window;
    auto* anchor = new QWidget(&window);
    anchor->setProperty("controlId", 1010);
    auto* decoy = new QWidget(&window);
    decoy->setObjectName("1011");
    EXPECT_EQ(FindTickerAnchor(&window, 1010), anchor);
    EXPECT_EQ(FindTickerAnchor(&window, 1011), decoy);
    EXPECT_EQ(FindTickerAnchor(&window, 1012), nullptr);
    EXPECT_EQ(FindTickerAnchor(nullptr, 1010), nullptr);
}

}  // namespace
}  // namespace ticker

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
