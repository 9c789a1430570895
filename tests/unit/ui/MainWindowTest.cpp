#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "config/ExternalAddresses.h"
#include "app/PlayCycle.h"
#include "app/TimerIds.h"
#include "app/qt/CAboutDlg.h"
#include "app/qt/CBaseTemplateDlg.h"
#include "config/SettingsFile.h"
#include "app/qt/CProgramOptions.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "ticker/StatusBarTicker.h"

namespace {

using app::CBaseTemplateDlg;

class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<CBaseTemplateDlg> Make(int dpi = 96) {
        desktop.SetDpi(dpi);
        auto dialog = std::make_unique<CBaseTemplateDlg>(CBaseTemplateDlg::Services{
            desktop, time, settings, playState, false, {}, {}, {}, {}, {}});
        dialog->OnInitDialog();
        return dialog;
    }
    /// Start-up with everything given: the ticker, its address and the settings file.
    std::unique_ptr<CBaseTemplateDlg> Make(bool startTicker, std::string tickerUrl,
                                           std::filesystem::path settingsFile) {
        auto dialog =
            std::make_unique<CBaseTemplateDlg>(CBaseTemplateDlg::Services{desktop,
                                                                          time,
                                                                          settings,
                                                                          playState,
                                                                          startTicker,
                                                                          std::move(tickerUrl),
                                                                          std::move(settingsFile),
                                                                          {},
                                                                          {},
                                                                          {}});
        dialog->OnInitDialog();
        return dialog;
    }
    /// Runs the event loop until `done` holds, at most `limitMs`; whether it came to hold.
    static bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            50);
        }
        return true;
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
    screen::PlayState playState;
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
    const auto buttons = [&] {
        const std::string layout = dialog->ButtonLayout();
        return layout.substr(0, layout.find("menu_"));
    };
    EXPECT_EQ(buttons(), expected(0));
    // The menu titles follow the buttons, inside the menu bar above the client area.
    std::istringstream menus(dialog->ButtonLayout().substr(buttons().size()));
    std::string name;
    int left = -1, top = -1, width = 0, height = 0;
    ASSERT_TRUE(menus >> name >> left >> top >> width >> height);
    EXPECT_EQ(name, "menu_options");
    EXPECT_GE(left, 0);
    EXPECT_GT(width, 0);
    EXPECT_LE(top + height, client.y());
    dialog->Cycle().ToggleCollapse();
    QApplication::processEvents();
    EXPECT_EQ(buttons(), expected(232)) << "the buttons move up when collapsed";
}

// The setting as the settings file holds it, whatever the program held before start-up.
struct AlwaysOnTopCase {
    bool inFile;
    bool before;
};

class MainWindowAlwaysOnTopTest : public MainWindowTest,
                                  public ::testing::WithParamInterface<AlwaysOnTopCase> {};

TEST_P(MainWindowAlwaysOnTopTest, TheWindowFlagFollowsTheSettingsFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = folder.filePath("Quorvane.ini").toStdString();
    config::Settings stored;
    stored.AlwaysOnTop = GetParam().inFile;
    ASSERT_TRUE(config::SaveSettings(stored, file).Ok());
    settings.AlwaysOnTop = GetParam().before;

    auto dialog = Make(false, {}, file);
    EXPECT_EQ(settings.AlwaysOnTop, GetParam().inFile);
    EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), GetParam().inFile);
    // Shown, the window keeps the choice (changing a flag re-creates the native window).
    dialog->show();
    EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), GetParam().inFile);
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
              GetParam().inFile);
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Settings, MainWindowAlwaysOnTopTest,
                         ::testing::Values(AlwaysOnTopCase{false, true},
                                           AlwaysOnTopCase{false, false},
                                           AlwaysOnTopCase{true, false}));

// "Always on top" unchecked in the options dialog: OK takes the window off the top, Cancel
// leaves it; neither moves nor resizes it.
struct OptionsCase {
    const char* name;
    bool ok;
    bool onTopAfter;
};

class MainWindowOptionsTest : public MainWindowTest,
                              public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(MainWindowOptionsTest, AlwaysOnTopUncheckedInProgramOptions) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = folder.filePath("Quorvane.ini").toStdString();
    ASSERT_TRUE(config::SaveSettings(config::Settings{}, file).Ok());
    auto dialog = Make(false, {}, file);
    dialog->show();
    ASSERT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect before = dialog->geometry();
    QAction* optionsItem = nullptr;
    for (QAction* menuAction : dialog->MenuBar()->actions()) {
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->text() == "Program options") {
                optionsItem = item;
            }
        }
    }
    ASSERT_NE(optionsItem, nullptr);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* options = dynamic_cast<app::CProgramOptions*>(QApplication::activeModalWidget());
        if (options == nullptr) {
            return;
        }
        seen = true;
        options->AlwaysOnTopBox()->setChecked(false);
        if (GetParam().ok) {
            options->OnOk();
        } else {
            options->reject();
        }
    });
    optionsItem->trigger();

    ASSERT_TRUE(seen);
    EXPECT_EQ(settings.AlwaysOnTop, GetParam().onTopAfter);
    EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), GetParam().onTopAfter);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry(), before);
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Dialog, MainWindowOptionsTest,
                         ::testing::Values(OptionsCase{"Ok", true, false},
                                           OptionsCase{"Cancel", false, true}),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             return info.param.name;
                         });

/// Receives the addresses the About box opens instead of a browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(MainWindowTest, AboutBoxOpensFromTheHelpMenuWithItsTextsAndLinks) {
    auto dialog = Make();
    dialog->show();
    QAction* aboutItem = nullptr;
    for (QAction* menuAction : dialog->MenuBar()->actions()) {
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->text() == "About Runevault Zindle") {
                aboutItem = item;
            }
        }
    }
    ASSERT_NE(aboutItem, nullptr);

    OpenedUrls opened;
    QDesktopServices::setUrlHandler("https", &opened, "Open");
    QString title;
    QSize size;
    QStringList texts;
    QString okText;
    bool okIsDefault = false;
    QRect website;
    QRect contact;
    bool modal = false;
    bool ended = false;
    // The box runs modally; it is looked at and closed from inside its own event loop.
    QTimer::singleShot(0, [&] {
        auto* about = dynamic_cast<app::CAboutDlg*>(QApplication::activeModalWidget());
        if (about == nullptr) {
            return;
        }
        modal = about->isModal();
        title = about->windowTitle();
        size = about->size();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                texts << label->text();
            }
        }
        if (auto* ok = about->findChild<QPushButton*>()) {
            okText = ok->text();
            okIsDefault = ok->isDefault();
        }
        website = about->WebsiteLinkRect();
        contact = about->ContactLinkRect();
        // Clicks on the two links, and one beside them.
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, website.center());
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, contact.center());
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, QPoint(website.center().x(),
                                                                        website.bottom() + 6));
        QTest::keyClick(about, Qt::Key_Return);  // the default button, OK
        ended = !about->isVisible();
    });
    aboutItem->trigger();
    QDesktopServices::unsetUrlHandler("https");

    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "About Runevault Zindle");
    // 237 x 140 dialog units.
    EXPECT_EQ(size, QSize(237 * 6 / 4, 140 * 13 / 8));
    EXPECT_TRUE(texts.contains("Runevault Zindle 3.0 - Vexa version"))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Contact"));
    EXPECT_TRUE(texts.contains("Website"));
    EXPECT_EQ(okText, "OK");
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(website, QRect(141 * 6 / 4, 61 * 13 / 8, 89 * 6 / 4, 11 * 13 / 8));
    EXPECT_EQ(contact, QRect(7 * 6 / 4, 61 * 13 / 8, 110 * 6 / 4, 11 * 13 / 8));
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl(QString::fromLatin1(config::kMakerHomeUrl.data())),
                                       QUrl(QString::fromLatin1(config::kSupportContactUrl.data()))}));
    EXPECT_TRUE(ended) << "Enter presses OK and closes the box";
    EXPECT_TRUE(dialog->isVisible());
}

// Holding Control while the program starts leaves the news ticker out for the whole run;
// other modifiers do not. The modifiers reach the program through Qt's own input path.
struct ControlCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool tickerStarts;
};

class MainWindowControlTest : public MainWindowTest,
                              public ::testing::WithParamInterface<ControlCase> {};

TEST_P(MainWindowControlTest, ControlHeldAtStartUpLeavesTheTickerOut) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QWindow keyboardFocus;
    keyboardFocus.show();
    if (GetParam().key != Qt::Key_unknown) {
        QTest::keyPress(&keyboardFocus, GetParam().key, GetParam().modifiers);
    }
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), GetParam().modifiers);

    // Port 9 on the loopback refuses at once; a started ticker only fails its download.
    auto dialog = Make(true, "http://127.0.0.1:9/tickertext/ticker.txt", {});
    if (GetParam().key != Qt::Key_unknown) {
        QTest::keyRelease(&keyboardFocus, GetParam().key, Qt::NoModifier);
    }
    EXPECT_EQ(dialog->Ticker() != nullptr, GetParam().tickerStarts);
    dialog.reset();
    if (oldCache.isNull()) {
        qunsetenv("XDG_CACHE_HOME");
    } else {
        qputenv("XDG_CACHE_HOME", oldCache);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, MainWindowControlTest,
    ::testing::Values(ControlCase{"NoKey", Qt::Key_unknown, Qt::NoModifier, true},
                      ControlCase{"Control", Qt::Key_Control, Qt::ControlModifier, false},
                      ControlCase{"ControlShift", Qt::Key_Control,
                                  Qt::ControlModifier | Qt::ShiftModifier, false},
                      ControlCase{"Shift", Qt::Key_Shift, Qt::ShiftModifier, true},
                      ControlCase{"Alt", Qt::Key_Alt, Qt::AltModifier, true}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// In a Wayland session where no game window turns up, the status line reads as always and the
// user is told once how to start the browser under XWayland; outside one, nothing is said.
struct WaylandCase {
    const char* name;
    const char* waylandDisplay;  // nullptr: unset
    bool noticeShown;
};

class MainWindowWaylandTest : public MainWindowTest,
                              public ::testing::WithParamInterface<WaylandCase> {};

TEST_P(MainWindowWaylandTest, NoGameWindowInAWaylandSessionGivesTheXWaylandNotice) {
    const QByteArray old = qgetenv("WAYLAND_DISPLAY");
    if (GetParam().waylandDisplay == nullptr) {
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("WAYLAND_DISPLAY", GetParam().waylandDisplay);
    }
    auto dialog = Make();
    if (old.isNull()) {
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("WAYLAND_DISPLAY", old);
    }
    EXPECT_FALSE(dialog->XWaylandNoticeShown()) << "nothing before the first look";
    // The monitor timer's first tick finds no browser on the empty desktop.
    ASSERT_TRUE(ProcessEventsUntil(
        [&dialog] { return dialog->Text(0) == app::status::kGameNotFound; }));
    EXPECT_EQ(dialog->XWaylandNoticeShown(), GetParam().noticeShown);
    EXPECT_TRUE(dialog->Timers().IsArmed(app::kMonitorTimer)) << "monitoring goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, MainWindowWaylandTest,
    ::testing::Values(WaylandCase{"Wayland", "wayland-0", true},
                      WaylandCase{"WaylandEmptyVariable", "", false},
                      WaylandCase{"X11", nullptr, false}),
    [](const ::testing::TestParamInfo<WaylandCase>& info) { return info.param.name; });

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
    EXPECT_EQ(items["Options"], (QStringList{"Program options", "-", "Request a feature", "-",
                                             "Coach", "Ca&librate for the live game"}));
    EXPECT_EQ(items["Rooms"], (QStringList{"Topics", "Teens", "20s", "30s", "40s", "50+"}));
    EXPECT_EQ(items["Help"], (QStringList{"About Runevault Zindle", "-", "Website",
                                          "Instructions", "-", "&Submit a bug report"}));
}

TEST(RoomAddresses, FiftyPlusOpensTabFifty) {
    EXPECT_EQ(config::GameRoomUrl("50"), std::string(config::kGameRoomPageUrl) + "?tab=50");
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

#include "MainWindowTest.moc"
