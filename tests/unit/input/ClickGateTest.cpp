#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/ClickGate.h"
#include "input/Mouse.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"

namespace {

using input::ClickBasis;
using input::ClickGate;
using input::ClickRefusal;
using platform::MouseButton;
using platform::Point;
using platform::Rect;
using platform::WindowId;

// A browser 800 x 600 at (100, 50) with a page child inside its frame; the point of every
// case is window point (400, 300), screen (500, 350), unless a case says otherwise.
struct Desk {
    Desk() {
        sim::WindowSpec spec;
        spec.className = "browser";
        spec.outer = {100, 50, 900, 650};
        spec.clientOffset = {8, 80};
        game = desktop.AddWindow(spec);
        sim::WindowSpec page;
        page.outer = {108, 130, 892, 642};
        page.parent = game;
        pageChild = desktop.AddWindow(page);
        basis = {game, *desktop.OuterRect(game), {}};
    }

    WindowId Add(Rect outer, platform::WindowKind kind = platform::WindowKind::Normal,
                 bool own = false) {
        sim::WindowSpec spec;
        spec.outer = outer;
        spec.kind = kind;
        spec.ownProcess = own;
        return desktop.AddWindow(spec);
    }

    sim::SimDesktop desktop{{1280, 1024}};
    WindowId game = platform::kNoWindow;
    WindowId pageChild = platform::kNoWindow;
    ClickBasis basis;
};

struct GateCase {
    const char* name;
    std::function<void(Desk&)> change;  // what happens between the reading and the press
    Point windowPoint;
    ClickRefusal expected;
};

class ClickGateCases : public ::testing::TestWithParam<GateCase> {};

TEST_P(ClickGateCases, RefusesForTheRightReason) {
    const GateCase& c = GetParam();
    Desk desk;
    int confirmations = 0;
    desk.basis.confirm = [&] {
        ++confirmations;
        return ClickRefusal::Passed;
    };
    c.change(desk);
    ClickGate gate(desk.desktop);
    Point screen{-7, -7};
    EXPECT_EQ(gate.Check(desk.basis, c.windowPoint, screen), c.expected);
    if (c.expected == ClickRefusal::Passed) {
        EXPECT_EQ(screen, (Point{100 + c.windowPoint.x, 50 + c.windowPoint.y}));
        EXPECT_EQ(confirmations, 1);
    } else {
        EXPECT_EQ(screen, (Point{-7, -7})) << "no point handed out on a refusal";
    }
}

const GateCase kGateCases[] = {
    {"clear", [](Desk&) {}, {400, 300}, ClickRefusal::Passed},
    {"point_on_the_page_child", [](Desk&) {}, {20, 100}, ClickRefusal::Passed},
    {"point_on_the_frame", [](Desk&) {}, {2, 2}, ClickRefusal::Passed},
    {"left_button_held",
     [](Desk& d) { d.desktop.PressUserButton(MouseButton::Left, true); },
     {400, 300},
     ClickRefusal::ButtonHeld},
    {"right_button_held",
     [](Desk& d) { d.desktop.PressUserButton(MouseButton::Right, true); },
     {400, 300},
     ClickRefusal::ButtonHeld},
    {"middle_button_held",
     [](Desk& d) { d.desktop.PressUserButton(MouseButton::Middle, true); },
     {400, 300},
     ClickRefusal::ButtonHeld},
    {"window_closed",
     [](Desk& d) { d.desktop.DestroyWindow(d.game); },
     {400, 300},
     ClickRefusal::WindowGone},
    {"no_window_in_the_basis",
     [](Desk& d) { d.basis.window = platform::kNoWindow; },
     {400, 300},
     ClickRefusal::WindowGone},
    {"window_moved",
     [](Desk& d) {
         d.desktop.MoveTo(d.game, {0, 120});
     },
     {400, 300},
     ClickRefusal::WindowMoved},
    {"window_resized",
     [](Desk& d) {
         d.desktop.MoveWindow(d.game, {100, 50, 890, 640});
     },
     {400, 300},
     ClickRefusal::WindowMoved},
    {"window_minimised",
     [](Desk& d) { d.desktop.SetMinimised(d.game, true); },
     {400, 300},
     ClickRefusal::Covered},
    {"left_of_the_window", [](Desk&) {}, {-1, 300}, ClickRefusal::OutsideWindow},
    {"right_edge_is_outside", [](Desk&) {}, {800, 300}, ClickRefusal::OutsideWindow},
    {"below_the_window", [](Desk&) {}, {400, 600}, ClickRefusal::OutsideWindow},
    {"covered_by_a_window",
     [](Desk& d) {
         d.Add({60, 60, 960, 710});
     },
     {400, 300},
     ClickRefusal::Covered},
    {"popup_over_the_point",
     [](Desk& d) {
         d.Add({480, 330, 520, 370}, platform::WindowKind::Other);
     },
     {400, 300},
     ClickRefusal::Covered},
    {"popup_beside_the_point",
     [](Desk& d) {
         d.Add({600, 330, 700, 370}, platform::WindowKind::Other);
     },
     {400, 300},
     ClickRefusal::Passed},
    {"window_below_the_game",
     [](Desk& d) {
         const WindowId under = d.Add({60, 60, 960, 710});
         d.desktop.Lower(under);
     },
     {400, 300},
     ClickRefusal::Passed},
    {"companion_over_the_point",
     [](Desk& d) {
         d.Add({450, 300, 683, 706}, platform::WindowKind::Normal, true);
     },
     {400, 300},
     ClickRefusal::OwnWindow},
    {"game_gone_but_a_window_took_its_place",
     [](Desk& d) {
         d.desktop.DestroyWindow(d.game);
         d.Add({100, 50, 900, 650});
     },
     {400, 300},
     ClickRefusal::WindowGone},
    {"landmark_gone_on_a_fresh_look",
     [](Desk& d) { d.basis.confirm = [] { return ClickRefusal::LandmarkLost; }; },
     {400, 300},
     ClickRefusal::LandmarkLost},
    {"target_changed_on_a_fresh_look",
     [](Desk& d) { d.basis.confirm = [] { return ClickRefusal::TargetChanged; }; },
     {400, 300},
     ClickRefusal::TargetChanged},
    {"input_reaches_no_window",
     [](Desk& d) { d.desktop.SetInputReaches(false); },
     {400, 300},
     ClickRefusal::NoInput},
};

INSTANTIATE_TEST_SUITE_P(Gate, ClickGateCases, ::testing::ValuesIn(kGateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClickGate, TheFreshLookRunsOnlyWhenTheWindowChecksPass) {
    Desk desk;
    int confirmations = 0;
    desk.basis.confirm = [&] {
        ++confirmations;
        return ClickRefusal::Passed;
    };
    desk.Add({60, 60, 960, 710});
    ClickGate gate(desk.desktop);
    Point screen{};
    EXPECT_EQ(gate.Check(desk.basis, {400, 300}, screen), ClickRefusal::Covered);
    EXPECT_EQ(confirmations, 0) << "a covered game is not captured";
}

// The fresh look takes the longest of all the checks; whatever happens while it runs must
// still stop the press, because nothing else is checked between the gate's answer and it.
struct DuringTheLook {
    const char* name;
    std::function<void(Desk&)> change;
    ClickRefusal expected;
};

class ChangesDuringTheFreshLook : public ::testing::TestWithParam<DuringTheLook> {};

TEST_P(ChangesDuringTheFreshLook, AreSeenBeforeThePress) {
    const DuringTheLook& c = GetParam();
    Desk desk;
    desk.basis.confirm = [&] {
        c.change(desk);
        return ClickRefusal::Passed;
    };
    ClickGate gate(desk.desktop);
    Point screen{-7, -7};
    EXPECT_EQ(gate.Check(desk.basis, {400, 300}, screen), c.expected);
    EXPECT_EQ(screen, (Point{-7, -7})) << "no point handed out on a refusal";
}

const DuringTheLook kDuringTheLook[] = {
    {"a_confirm_popup_opens_over_the_point",
     [](Desk& d) {
         d.Add({480, 330, 520, 370}, platform::WindowKind::Other);
     },
     ClickRefusal::Covered},
    {"another_program_raises_a_window",
     [](Desk& d) {
         d.Add({60, 60, 960, 710});
     },
     ClickRefusal::Covered},
    {"the_companion_is_dragged_over_the_point",
     [](Desk& d) {
         d.Add({450, 300, 683, 706}, platform::WindowKind::Normal, true);
     },
     ClickRefusal::OwnWindow},
    {"the_user_presses_a_button",
     [](Desk& d) { d.desktop.PressUserButton(MouseButton::Left, true); }, ClickRefusal::ButtonHeld},
    {"the_window_is_moved",
     [](Desk& d) {
         d.desktop.MoveTo(d.game, {0, 120});
     },
     ClickRefusal::WindowMoved},
    {"the_window_is_closed", [](Desk& d) { d.desktop.DestroyWindow(d.game); },
     ClickRefusal::WindowGone},
};

INSTANTIATE_TEST_SUITE_P(Gate, ChangesDuringTheFreshLook, ::testing::ValuesIn(kDuringTheLook),
                         [](const auto& info) { return std::string(info.param.name); });

// --- through the mouse: a refusal presses nothing --------------------------------------------

class GatedMouse : public ::testing::Test {
protected:
    GatedMouse() {
        desk_.desktop.AttachClock(&time_);
        desk_.desktop.SetCursorPos({5, 5});
    }

    input::Mouse MakeMouse() {
        return input::Mouse(
            desk_.desktop, time_, [this] { time_.DeliverDue(); }, [] { return 0; });
    }

    int Presses() const { return static_cast<int>(desk_.desktop.RecordedClicks().size()); }

    sim::VirtualTime time_{1000};
    Desk desk_;
};

TEST_F(GatedMouse, ARefusedClickNeitherPressesNorMovesThePointer) {
    desk_.Add({480, 330, 520, 370}, platform::WindowKind::Other);
    input::Mouse mouse = MakeMouse();
    std::string logged;
    mouse.SetLog([&](const std::string& line) { logged = line; });
    EXPECT_EQ(mouse.ClickInRect(desk_.basis, {398, 298, 404, 304}, MouseButton::Left),
              ClickRefusal::Covered);
    EXPECT_TRUE(desk_.desktop.RecordedInput().empty());
    EXPECT_EQ(desk_.desktop.CursorPos(), (Point{5, 5}));
    EXPECT_EQ(mouse.Refusals().Count(ClickRefusal::Covered), 1U);
    EXPECT_EQ(mouse.Refusals().Total(), 1U);
    EXPECT_NE(logged.find("covered"), std::string::npos) << logged;
}

TEST_F(GatedMouse, APopupThatOpensWhileThePointerTravelsTakesNoPress) {
    // The popup appears under the point the moment the pointer arrives there.
    desk_.desktop.SetInputListener([this](const sim::InputEvent& event) {
        if (event.type == sim::InputEvent::Type::Move && event.position == Point{500, 350}) {
            desk_.Add({480, 330, 520, 370}, platform::WindowKind::Other);
        }
    });
    input::Mouse mouse = MakeMouse();
    EXPECT_EQ(mouse.ClickInRect(desk_.basis, {400, 300, 401, 301}, MouseButton::Left),
              ClickRefusal::Covered);
    EXPECT_EQ(Presses(), 0);
    EXPECT_EQ(desk_.desktop.CursorPos(), (Point{5, 5})) << "the pointer goes back to the user";
}

TEST_F(GatedMouse, EachPressOfADoubleClickIsGated) {
    desk_.desktop.SetInputListener([this](const sim::InputEvent& event) {
        if (event.type == sim::InputEvent::Type::ButtonUp) {
            desk_.desktop.MoveTo(desk_.game, {0, 0});
        }
    });
    input::Mouse mouse = MakeMouse();
    EXPECT_EQ(mouse.ClickInRect(desk_.basis, {400, 300, 401, 301}, MouseButton::Left,
                                {.doubleClick = true}),
              ClickRefusal::WindowMoved);
    EXPECT_EQ(Presses(), 1);
    EXPECT_FALSE(desk_.desktop.IsButtonDown(MouseButton::Left)) << "the first press was released";
}

TEST_F(GatedMouse, AClearClickPressesOnceWhereTheGateSaid) {
    input::Mouse mouse = MakeMouse();
    EXPECT_EQ(mouse.ClickInRect(desk_.basis, {400, 300, 401, 301}, MouseButton::Left),
              ClickRefusal::Passed);
    ASSERT_EQ(Presses(), 1);
    EXPECT_EQ(desk_.desktop.RecordedClicks()[0].position, (Point{500, 350}));
    EXPECT_EQ(mouse.Refusals().Total(), 0U);
}

}  // namespace
