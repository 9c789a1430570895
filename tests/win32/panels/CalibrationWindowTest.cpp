// The calibration window over a plain owner window, driven through its controls as a player
// would (typing, BM_CLICK, a click on the picture) and watched through its layout file as a
// driving program would, against an in-memory desktop whose game window shows the practice
// table's alt-art calibration screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PanelTestKit.h"
#include "PngReader.h"
#include "app/CalibrationWorkflow.h"
#include "app/win32/panels/CalibrationWindow.h"
#include "app/win32/panels/ControlIds.h"
#include "platform/sim/Pixels.h"
#include "platform/sim/SimDesktop.h"
#include "tests/common/TestPaths.h"

namespace {

using app::win32::CalibrationWindow;
using panels_test::Text;

struct Shot {
    const char* file;
    const char* shows;
    const char* tokens;
    const char* bet;
    const char* cards;
    platform::Point anchor;  ///< the button screen's, for the corner click
};

// The order the window asks for (button screen, bet, draw with a held card, pick, prompt),
// then the others; the values as the screenshots show them.
const Shot kShots[] = {
    {"cal-1-button", "Button screen", "", "", "", {200, 150}},
    {"cal-3-bet", "Bet phase", "12345678", "2", "JC AD AH 8S 5C", {}},
    {"cal-4-draw", "Draw phase", "9000", "3", "4D KH* 6S KC 2D", {}},
    {"cal-2-pick", "Pick board", "12345678", "1", "", {}},
    {"cal-6-prompt", "Prompt", "4321", "2", "2S QC 9D 9H 3S", {}},
    {"cal-5-draw", "Draw phase", "9000", "1", "KH 5S* 4C 10D 9H", {}},
    {"cal-7-prompt", "Prompt", "5678", "3", "7C 7D 10H 3S QC", {}},
    {"cal-8-bet", "Bet phase", "1090", "1", "3D W 2S KH 3C", {}},
    {"cal-9-draw", "Draw phase", "1009", "1", "10C QD 7H 10D 10H", {}},
    {"cal-10-draw", "Draw phase", "1010", "1", "QC 10D 6H QS 7H", {}},
    {"cal-11-draw", "Draw phase", "1011", "1", "6C QS 10C 2C 2S", {}},
};

platform::Image24 LoadShot(const std::string& name) {
    gen::SpriteImage rgb;
    std::string error;
    const std::string path = zindle::test::AltFixtureDir() + "/" + name + ".png";
    EXPECT_TRUE(gen::ReadPng(path, rgb, error)) << error;
    return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
}

class CalibrationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("zindle-win32-calibration-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        folder = root / "calibration";
        layoutFile = root / "zindle.layout.calibration";
        sim::WindowSpec spec;
        spec.className = "Chromium";
        spec.title = "Runevault";
        spec.outer = {0, 0, 1024, 768};
        game = desktop.AddWindow(spec);
        owner = panels_test::MakeOwner({40, 40, 340, 440});
        Make();
    }
    void TearDown() override {
        window.reset();
        ::DestroyWindow(owner);
        screen::ResetCalibration();
        std::filesystem::remove_all(root);
    }

    void Make(std::vector<HWND> ownWindows = {}) {
        window = std::make_unique<CalibrationWindow>(
            owner, CalibrationWindow::Services{desktop, [this] { return game; }, folder,
                                               [this](const screen::CalibrationLoad& load) {
                                                   inForce.push_back(load.Summary());
                                               },
                                               std::move(ownWindows), layoutFile});
        window->Show();
        ASSERT_NE(window->Handle(), nullptr);
        ASSERT_TRUE(panels_test::PumpUntil([this] { return !LayoutValue("state").empty(); }));
    }

    HWND Control(int id) const { return ::GetDlgItem(window->Handle(), id); }
    std::string Status() const { return Text(Control(app::win32::kCalibrationStatusId)); }
    void Type(int id, const char* text) const {
        ::SendMessageW(Control(id), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(panels_test::Widen(text).c_str()));
    }
    void Press(int id) const { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }

    /// The rest of the layout file's line that starts with `key`; empty before it is written.
    std::string LayoutValue(const std::string& key) const {
        std::ifstream in(layoutFile);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(key + " ", 0) == 0) {
                return line.substr(key.size() + 1);
            }
        }
        return {};
    }
    std::size_t Captures() const {
        const std::string count = LayoutValue("captures");
        return count.empty() ? 0 : std::stoul(count);
    }
    int Asked() const { return std::stoi(LayoutValue("asked")); }

    /// Shows the shot in the game window, types its values and presses Capture as a player
    /// would; for the button screen then clicks the picture `off` pixels from the box's
    /// corner. Returns the window's status once the capture is kept or refused.
    std::string Capture(const Shot& shot, platform::Point off = {3, -2}) {
        desktop.SetContents(game, LoadShot(shot.file));
        const HWND shows = Control(app::win32::kCalibrationShowsId);
        ::SendMessageW(shows, CB_SETCURSEL,
                       static_cast<WPARAM>(::SendMessageW(
                           shows, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(panels_test::Widen(shot.shows).c_str()))),
                       0);
        Type(app::win32::kCalibrationTokensId, shot.tokens);
        Type(app::win32::kCalibrationBetId, shot.bet);
        Type(app::win32::kCalibrationCardsId, shot.cards);
        // The layout is written afresh after the press: first "capturing", then the outcome.
        panels_test::PumpWaiting();
        std::filesystem::remove(layoutFile);
        Press(app::win32::kCalibrationCaptureId);
        const auto state = [this] { return LayoutValue("state"); };
        EXPECT_TRUE(panels_test::PumpUntil([&] {
            const std::string now = state();
            return !now.empty() && now != "capturing";
        }));
        if (std::string(shot.shows) == "Button screen") {
            EXPECT_EQ(state(), "corner") << Status();
            // "picture LEFT TOP WIDTH HEIGHT SCALE_PER_MILLE"
            std::istringstream picture(LayoutValue("picture"));
            int left = 0, top = 0, width = 0, height = 0, perMille = 0;
            picture >> left >> top >> width >> height >> perMille;
            const double scale = perMille / 1000.0;
            const int x = static_cast<int>((shot.anchor.x - 11 + off.x) * scale + 0.5);
            const int y = static_cast<int>((shot.anchor.y - 11 + off.y) * scale + 0.5);
            ::SendMessageW(Control(app::win32::kCalibrationPictureId), WM_LBUTTONDOWN, MK_LBUTTON,
                           MAKELPARAM(x, y));
            ::SendMessageW(Control(app::win32::kCalibrationPictureId), WM_LBUTTONUP, 0,
                           MAKELPARAM(x, y));
        }
        panels_test::PumpUntil([&] { return state() != "capturing"; });
        return Status();
    }
    /// Saves through the button; whether the status says it was saved.
    bool Save() {
        Press(app::win32::kCalibrationSaveId);
        panels_test::PumpWaiting();
        return !Status().empty() && Status().find("Nothing") == std::string::npos &&
               std::filesystem::exists(folder / "glyphs.txt");
    }

    sim::SimDesktop desktop{{1280, 1024}};
    platform::WindowId game = platform::kNoWindow;
    std::filesystem::path root;
    std::filesystem::path folder;
    std::filesystem::path layoutFile;
    HWND owner = nullptr;
    std::unique_ptr<CalibrationWindow> window;
    std::vector<std::string> inForce;
};

TEST_F(CalibrationWindowTest, ShowsWhatItAsksForWithTheFieldsOfAPlayer) {
    EXPECT_EQ(Text(window->Handle()), "Calibrate for the live game");
    EXPECT_EQ(::GetWindow(window->Handle(), GW_OWNER), owner);
    EXPECT_EQ(Text(Control(app::win32::kCalibrationInstructionId)), app::kCalibrationSteps[0].ask);
    const HWND shows = Control(app::win32::kCalibrationShowsId);
    ASSERT_EQ(::SendMessageW(shows, CB_GETCOUNT, 0, 0),
              static_cast<LRESULT>(app::kCalibrationSteps.size()));
    EXPECT_EQ(::SendMessageW(shows, CB_GETCURSEL, 0, 0), 0);
    for (const auto& [id, label] :
         {std::pair{app::win32::kCalibrationShowsLabelId, "&Shows:"},
          {app::win32::kCalibrationTokensLabelId, "&Tokens:"},
          {app::win32::kCalibrationBetLabelId, "&Bet:"},
          {app::win32::kCalibrationCardsLabelId, "C&ards:"},
          {app::win32::kCalibrationCaptureId, "&Capture"},
          {app::win32::kCalibrationUndoId, "&Undo last"},
          {app::win32::kCalibrationSaveId, "Sa&ve"},
          {app::win32::kCalibrationResetId, "&Reset to the built-ins"},
          {app::win32::kCalibrationRestoreId, "Restore the &previous calibration"},
          {app::win32::kCalibrationCloseId, "Close"}}) {
        EXPECT_EQ(Text(Control(id)), label) << id;
    }
    EXPECT_EQ(Status(), "The calibration is saved in " + folder.string() + ".");
    // Nothing saved before: nothing to restore.
    EXPECT_FALSE(::IsWindowEnabled(Control(app::win32::kCalibrationRestoreId)));
    EXPECT_EQ(LayoutValue("state"), "ready");
    EXPECT_EQ(LayoutValue("captures"), "0");
}

TEST_F(CalibrationWindowTest, LearnsFromTheStatesItAsksForAndSavesWhatReadsBack) {
    for (std::size_t i = 0; i < std::size(kShots); ++i) {
        const std::string status = Capture(kShots[i]);
        ASSERT_EQ(Captures(), i + 1) << kShots[i].file << ": " << status;
        // The five states asked for come first; each kept one asks for the next, and the list
        // follows.
        const int asked = static_cast<int>(std::min<std::size_t>(i + 1, 5));
        EXPECT_EQ(Asked(), asked);
        if (asked < 5) {
            EXPECT_EQ(::SendMessageW(Control(app::win32::kCalibrationShowsId), CB_GETCURSEL, 0, 0),
                      asked);
        }
    }
    EXPECT_EQ(Text(Control(app::win32::kCalibrationMissingId)),
              "Nothing: every picture, rank and digit was seen. Press Save.");
    ASSERT_TRUE(Save()) << Status();
    ASSERT_EQ(inForce.size(), 1u);
    EXPECT_NE(inForce[0].find("Calibration:"), std::string::npos) << inForce[0];
    EXPECT_TRUE(::IsWindowEnabled(Control(app::win32::kCalibrationRestoreId)));
}

// Reset asks first and removes the saved calibration only on yes; Restore puts it back.
TEST_F(CalibrationWindowTest, ResetAsksFirstAndRestorePutsTheSavedCalibrationBack) {
    for (const Shot& shot : kShots) {
        Capture(shot);
    }
    ASSERT_TRUE(Save()) << Status();
    const auto answerReset = [this](int answer) {
        std::string asked;
        panels_test::DialogAnswerer box(
            panels_test::Widen(CalibrationWindow::kTitle), [&](HWND dialog) {
                asked = panels_test::AllTexts(dialog);
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            });
        Press(app::win32::kCalibrationResetId);
        EXPECT_TRUE(box.Answered());
        return asked;
    };
    const std::string asked = answerReset(IDNO);
    EXPECT_NE(asked.find("Remove the calibration in " + folder.string()), std::string::npos)
        << asked;
    EXPECT_TRUE(std::filesystem::exists(folder / "glyphs.txt"));
    EXPECT_EQ(inForce.size(), 1u);

    answerReset(IDYES);
    EXPECT_FALSE(std::filesystem::exists(folder / "glyphs.txt"));
    EXPECT_EQ(inForce.size(), 2u);
    EXPECT_NE(Status().find("calibration files removed"), std::string::npos) << Status();

    ASSERT_TRUE(::IsWindowEnabled(Control(app::win32::kCalibrationRestoreId)));
    Press(app::win32::kCalibrationRestoreId);
    EXPECT_TRUE(std::filesystem::exists(folder / "glyphs.txt"));
    EXPECT_NE(Status().find("previous calibration is back"), std::string::npos) << Status();
    EXPECT_EQ(inForce.size(), 3u);
}

TEST_F(CalibrationWindowTest, AMistypedSuitSavesNothingAndNamesTheField) {
    // The first card of the draw phase is a diamond: typed as a heart, the heart's picture is
    // learnt from it, and the real hearts elsewhere no longer read as typed.
    for (const Shot& shot : kShots) {
        Shot typed = shot;
        if (std::string(shot.file) == "cal-4-draw") {
            typed.cards = "4H KH* 6S KC 2D";
        }
        Capture(typed);
    }
    ASSERT_EQ(Captures(), std::size(kShots));
    EXPECT_FALSE(Save());
    const std::string status = Status();
    EXPECT_NE(status.find("Nothing saved"), std::string::npos) << status;
    EXPECT_NE(status.find("cards"), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(folder / "glyphs.txt"));
    EXPECT_TRUE(inForce.empty());
}

TEST_F(CalibrationWindowTest, RefusesWhatCannotBeTakenAndKeepsNothingOfIt) {
    // Values that cannot be a table's, a table with too few cards typed, the button screen
    // clicked far from its box: each refused with a message, nothing of it kept.
    const Shot bad[] = {
        {"cal-3-bet", "Bet phase", "12a45", "2", "JC AD AH 8S 5C", {}},
        {"cal-3-bet", "Bet phase", "12345678", "2", "JC AD AH 8S", {}},
    };
    for (const Shot& shot : bad) {
        const std::string status = Capture(shot);
        EXPECT_EQ(Captures(), 0u) << status;
        EXPECT_FALSE(status.empty());
    }
    Capture(kShots[0], {300, 300});
    EXPECT_EQ(Captures(), 0u) << Status();
    EXPECT_EQ(Asked(), 0);
    EXPECT_FALSE(Save());
    EXPECT_NE(Status().find("Nothing to save"), std::string::npos) << Status();
    EXPECT_FALSE(std::filesystem::exists(folder));

    // No game window: said, nothing taken.
    game = platform::kNoWindow;
    EXPECT_NE(Capture(kShots[1]).find("The game window is not found"), std::string::npos);
    EXPECT_EQ(Captures(), 0u);
}

TEST_F(CalibrationWindowTest, ClosingHidesAndKeepsTheCapturesAndUndoForgetsTheLast) {
    Capture(kShots[0]);
    Capture(kShots[1]);
    ASSERT_EQ(Captures(), 2u) << Status();
    const HWND shown = window->Handle();
    Press(app::win32::kCalibrationCloseId);
    EXPECT_FALSE(::IsWindowVisible(shown));
    window->Show();
    EXPECT_EQ(window->Handle(), shown);
    EXPECT_TRUE(::IsWindowVisible(shown));
    EXPECT_EQ(Captures(), 2u);
    EXPECT_EQ(Asked(), 2);
    Press(app::win32::kCalibrationUndoId);
    panels_test::PumpUntil([this] { return Captures() == 1; });
    EXPECT_EQ(Captures(), 1u);
    EXPECT_NE(Status().find("dropped"), std::string::npos) << Status();
}

// The main loop offers its messages to the window first: Tab moves between the fields and
// Escape closes (hides) the window, as in a dialog box.
TEST_F(CalibrationWindowTest, TheMainLoopsKeyboardNavigationReachesTheWindow) {
    const HWND tokens = Control(app::win32::kCalibrationTokensId);
    ::SetForegroundWindow(window->Handle());
    ::SetFocus(tokens);
    ASSERT_EQ(::GetFocus(), tokens);
    MSG tab{tokens, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(app::win32::TakeDialogMessage(&tab));
    EXPECT_EQ(::GetFocus(), Control(app::win32::kCalibrationBetId));
    // A message for another window is not taken.
    MSG other{owner, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(app::win32::TakeDialogMessage(&other));
    MSG escape{::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(app::win32::TakeDialogMessage(&escape));
    panels_test::PumpWaiting();
    EXPECT_FALSE(::IsWindowVisible(window->Handle()));
    EXPECT_EQ(Captures(), 0u);
}

// The companion's own window over the game is hidden while the capture is taken, and shown
// again after; the in-memory desktop's stand-in for it goes when the real one hides.
TEST_F(CalibrationWindowTest, HidesTheCompanionsWindowsCoveringTheGameWhileCapturing) {
    sim::WindowSpec ownSpec;
    ownSpec.className = "ZindleMain";
    ownSpec.outer = {40, 40, 340, 440};
    ownSpec.ownProcess = true;
    ownSpec.fill = {200, 30, 30};
    const platform::WindowId simOwn = desktop.AddWindow(ownSpec);
    desktop.BringToFront(simOwn);
    Make({owner});
    struct Watch {
        sim::SimDesktop* desktop;
        platform::WindowId simOwn;
        bool hidden = false;
    };
    static Watch watch;
    watch = {&desktop, simOwn, false};
    // The owner's hiding, mirrored on the in-memory desktop.
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(owner, GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam,
                                                           LPARAM lParam) -> LRESULT {
                                if (message == WM_SHOWWINDOW && wParam == FALSE && !watch.hidden) {
                                    watch.hidden = true;
                                    watch.desktop->DestroyWindow(watch.simOwn);
                                }
                                return ::DefWindowProcW(hwnd, message, wParam, lParam);
                            })));
    ASSERT_NE(previous, nullptr);
    const std::string status = Capture(kShots[1]);
    EXPECT_TRUE(watch.hidden);
    EXPECT_EQ(Captures(), 1u) << status;
    EXPECT_TRUE(::IsWindowVisible(owner));
}

// The README's picture: the window with the table before a deal captured.
TEST_F(CalibrationWindowTest, Screenshot) {
    Capture(kShots[0]);
    Capture(kShots[1]);
    ASSERT_EQ(Captures(), 2u) << Status();
    ::SetWindowPos(window->Handle(), HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    ::RedrawWindow(window->Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    panels_test::PumpWaiting();
    EXPECT_TRUE(panels_test::SaveWindowBmp(window->Handle(),
                                           ZINDLE_SCREENSHOT_DIR L"/calibration-window.bmp"));
}

}  // namespace
