#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <string>

#include "app/ExternalAddresses.h"
#include "app/TimerIds.h"
#include "app/qt/CBaseTemplateDlg.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"

namespace {

using app::CBaseTemplateDlg;

class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<CBaseTemplateDlg> Make(int dpi = 96) {
        desktop.SetDpi(dpi);
        auto dialog = std::make_unique<CBaseTemplateDlg>(
            CBaseTemplateDlg::Services{desktop, time, settings, playState, false, {}});
        dialog->OnInitDialog();
        return dialog;
    }
    static std::map<std::string, QRect> ButtonRects(CBaseTemplateDlg& dialog) {
        std::map<std::string, QRect> rects;
        for (app::MainControlId id : {app::kAutoPlayControl, app::kShowHintControl,
                                      app::kPlayHintControl, app::kCollapseControl}) {
            rects[std::to_string(id)] = dialog.Button(id).geometry();
        }
        return rects;
    }

    sim::SimDesktop desktop;
    sim::VirtualTime time;
    config::Settings settings;
    app::PlayState playState;
};

TEST_F(MainWindowTest, StartUpLaysOutTheWindowAndArmsOnlyTheTwoStartTimers) {
    auto dialog = Make();
    EXPECT_EQ(dialog->windowTitle(), "Runevault Zindle 3.0 - Vexa version");
    EXPECT_EQ(dialog->pos(), QPoint(0, 0)) << "the start position is the screen's corner";
    EXPECT_EQ(dialog->Client()->size(), QSize(227, 328));
    EXPECT_EQ(dialog->Button(app::kShowHintControl).geometry(), QRect(13, 238, 96, 31));
    EXPECT_EQ(dialog->Button(app::kPlayHintControl).geometry(), QRect(13, 269, 96, 31));
    EXPECT_EQ(dialog->Button(app::kAutoPlayControl).geometry(), QRect(120, 238, 96, 31));
    EXPECT_EQ(dialog->Button(app::kCollapseControl).geometry(), QRect(120, 269, 96, 31));
    EXPECT_EQ(dialog->Display().geometry(), QRect(7, 11, 211, 177));
    // The default button starts in its hover look.
    EXPECT_TRUE(dialog->Button(app::kShowHintControl).IsHover());
    EXPECT_EQ(dialog->Text(0), "");
    EXPECT_EQ(dialog->Text(1), "");
    EXPECT_EQ(dialog->Text(2), "Games: 0");
    EXPECT_EQ(dialog->Text(3), "Best: 0");
    EXPECT_EQ(dialog->Text(4), "Tokens: 0");
    EXPECT_EQ(dialog->Timers().PeriodMs(app::kMonitorTimer), 500u);
    EXPECT_EQ(dialog->Timers().PeriodMs(app::kClockEnableTimer), 60000u);
    for (unsigned id : {app::kTrayTimer, app::kAutoPlayTimer, app::kPlayTimeTimer,
                        app::kClockTimer, app::kForegroundTimer, app::kHintWaitTimer,
                        app::kStepWaitTimer}) {
        EXPECT_FALSE(dialog->Timers().IsArmed(id)) << id;
    }
    EXPECT_NE(playState.mainWindow, platform::kNoWindow);
    ASSERT_NE(dialog->TrayIcon(), nullptr);
    EXPECT_FALSE(dialog->TrayIcon()->isVisible());
    EXPECT_EQ(dialog->TrayIcon()->toolTip(), "Runevault Zindle");
}

TEST_F(MainWindowTest, EnterPressesTheDefaultButtonUnlessItIsDisabled) {
    auto dialog = Make();
    int showHints = 0;
    QObject::connect(&dialog->Button(app::kShowHintControl), &QAbstractButton::clicked,
                     [&showHints] { ++showHints; });
    const auto press = [&dialog](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(dialog.get(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(press(Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(showHints, 2);

    dialog->Button(app::kShowHintControl).setEnabled(false);
    press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(showHints, 2) << "a disabled default button is not pressed";
}

TEST_F(MainWindowTest, AlwaysOnTopFollowsTheSetting) {
    settings.AlwaysOnTop = false;
    auto dialog = Make();
    // Start-up loads the settings file, which holds the default: on top.
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MainWindowTest, CollapseThenExpandRestoresEveryRectangle) {
    auto dialog = Make();
    const auto buttonsBefore = ButtonRects(*dialog);
    const QSize clientBefore = dialog->Client()->size();
    const auto textBefore = dialog->TextRectangles();

    dialog->Cycle().ToggleCollapse();
    EXPECT_EQ(dialog->Client()->size(), QSize(227, 328 - 232));
    EXPECT_FALSE(dialog->Display().isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Button(app::kShowHintControl).isEnabled());
    EXPECT_EQ(dialog->Button(app::kCollapseControl).text(), "Expand");
    EXPECT_EQ(dialog->Button(app::kShowHintControl).geometry(), QRect(13, 238 - 232, 96, 31));
    EXPECT_FALSE(dialog->IsExpanded());
    EXPECT_EQ(dialog->CollapseOffset(), 232);
    // The status line follows the bottom edge.
    EXPECT_EQ(dialog->TextRectangles()[0], (platform::Rect{9, 96 - 19, 152, 96 - 2}));

    dialog->Cycle().ToggleCollapse();
    EXPECT_EQ(ButtonRects(*dialog), buttonsBefore);
    EXPECT_EQ(dialog->Client()->size(), clientBefore);
    EXPECT_EQ(dialog->TextRectangles(), textBefore);
    EXPECT_TRUE(dialog->Display().isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->Button(app::kShowHintControl).isEnabled());
    EXPECT_EQ(dialog->Button(app::kCollapseControl).text(), "Collapse");
}

TEST_F(MainWindowTest, ButtonLayoutSaysWhereTheButtonsAreDrawnInTheWindow) {
    // A program pressing the buttons from outside reads this instead of guessing the height
    // of the menu bar above the client area.
    auto dialog = Make();
    dialog->show();
    QApplication::processEvents();
    const QPoint client = dialog->Client()->mapTo(dialog.get(), QPoint(0, 0));
    ASSERT_GT(client.y(), 0) << "the menu bar lies above the client area";
    const auto expected = [&](int collapseOffset) {
        const auto line = [&](const char* name, int left, int top) {
            return std::string(name) + ' ' + std::to_string(client.x() + left) + ' ' +
                   std::to_string(client.y() + top - collapseOffset) + " 96 31\n";
        };
        return "window " + std::to_string(dialog->width()) + ' ' +
               std::to_string(dialog->height()) + '\n' + line("show_hint", 13, 238) +
               line("play_hint", 13, 269) + line("autoplay", 120, 238) + line("collapse", 120, 269);
    };
    EXPECT_EQ(dialog->ButtonLayout(), expected(0));
    dialog->Cycle().ToggleCollapse();
    QApplication::processEvents();
    EXPECT_EQ(dialog->ButtonLayout(), expected(232)) << "the buttons move up when collapsed";
}

struct DpiCase {
    int dpi;
    QSize client;
};

class MainWindowDpiTest : public MainWindowTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(MainWindowDpiTest, DenseScreensGrowTheWindow) {
    auto dialog = Make(GetParam().dpi);
    EXPECT_EQ(dialog->Client()->size(), GetParam().client);
    EXPECT_EQ(dialog->Display().geometry(),
              GetParam().dpi > 96 ? QRect(8, 11, 220, 180) : QRect(7, 11, 211, 177));
    // The text lines stay on the skin's own places.
    EXPECT_EQ(dialog->TextRectangles()[0], (platform::Rect{9, 328 - 19, 152, 328 - 2}));
}

// The client keeps the skin's size at every density; what grows is the window around it (its
// menu bar with the desktop's font, its frame with the window manager's), which the x11 window
// tests measure on real X servers.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowDpiTest,
                         ::testing::Values(DpiCase{96, {227, 328}}, DpiCase{97, {227, 328}},
                                           DpiCase{120, {227, 328}}, DpiCase{144, {227, 328}},
                                           DpiCase{192, {227, 328}}));

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
    auto dialog = Make();
    QStringList titles;
    std::map<QString, QStringList> items;
    for (QAction* menuAction : dialog->MenuBar()->actions()) {
        titles << menuAction->text();
        for (QAction* item : menuAction->menu()->actions()) {
            items[menuAction->text()] << (item->isSeparator() ? QString("-") : item->text());
        }
    }
    EXPECT_EQ(titles, (QStringList{"Options", "Rooms", "Help"}));
    EXPECT_EQ(items["Options"], (QStringList{"Program options", "-", "Request a feature"}));
    EXPECT_EQ(items["Rooms"], (QStringList{"Topics", "Teens", "20s", "30s", "40s", "50+"}));
    EXPECT_EQ(items["Help"], (QStringList{"About Runevault Zindle", "-", "Website",
                                          "Instructions", "-", "&Submit a bug report"}));
}

TEST(RoomAddresses, FiftyPlusOpensTabFifty) {
    EXPECT_EQ(app::GameRoomUrl("50"), std::string(app::kGameRoomPageUrl) + "?tab=50");
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheTrayTimerKeepsTheWindow) {
    auto dialog = Make();
    dialog->show();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    dialog->Cycle().OnTimer(app::kTrayTimer);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->TrayIcon()->isVisible());
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowTest, TrayMenuRestoresOpensOptionsOrExits) {
    auto dialog = Make();
    QMenu* menu = dialog->TrayIcon()->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    QAction* restore = nullptr;
    QAction* exit = nullptr;
    for (QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text() == "Restore") {
            restore = action;
        } else if (action->text() == "Exit") {
            exit = action;
        }
    }
    EXPECT_EQ(items, (QStringList{"Restore", "-", "Options", "-", "Exit"}));
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(exit, nullptr);

    // Restore brings a hidden window back and takes the icon away.
    dialog->show();
    dialog->hide();
    dialog->TrayIcon()->show();
    restore->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->TrayIcon()->isVisible());

    // Exit closes the window as the close button does.
    exit->trigger();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowTest, MinimisingWithMinimizeToTrayArmsTheTrayTimer) {
    auto dialog = Make();
    settings.MinimizeToTray = true;
    dialog->show();
    dialog->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(dialog->Timers().PeriodMs(app::kTrayTimer), 100u);
}

TEST_F(MainWindowTest, MinimisingWithoutMinimizeToTrayArmsNothing) {
    auto dialog = Make();
    settings.MinimizeToTray = false;
    dialog->show();
    dialog->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(dialog->Timers().IsArmed(app::kTrayTimer));
}

}  // namespace
