#include <gtest/gtest.h>

#include "ui/CBitmapBtn.h"

namespace {

using ui::ButtonLook;

struct LookCase {
    bool selected;
    bool hover;
    bool disabled;
    ButtonLook expected;
};

class ChooseLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(ChooseLookTest, PressedThenHoverThenDisabledThenNormal) {
    const LookCase& c = GetParam();
    EXPECT_EQ(ui::CBitmapBtn::ChooseLook(c.selected, c.hover, c.disabled), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, ChooseLookTest,
    ::testing::Values(LookCase{false, false, false, ButtonLook::Normal},
                      LookCase{false, true, false, ButtonLook::Hover},
                      LookCase{true, false, false, ButtonLook::Pressed},
                      LookCase{true, true, false, ButtonLook::Pressed},
                      LookCase{false, false, true, ButtonLook::Disabled},
                      // The hover look wins over the disabled look.
                      LookCase{false, true, true, ButtonLook::Hover},
                      LookCase{true, true, true, ButtonLook::Pressed}));

TEST(CBitmapBtn, LightsOnEnterOnlyWhenActiveAndTheLeftButtonIsUp) {
    struct Case {
        bool active;
        bool leftDown;
        bool lights;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false},
                          Case{false, false, false}, Case{false, true, false}}) {
        EXPECT_EQ(ui::CBitmapBtn::LightsOnEnter(c.active, c.leftDown), c.lights)
            << "active " << c.active << ", left held " << c.leftDown;
    }
}

TEST(CBitmapBtn, LoadsTheFourPicturesAndSetBitmapsClearsHover) {
    ui::CBitmapBtn button;
    button.SetDefaultButtonLook();
    EXPECT_TRUE(button.IsHover());
    button.SetBitmaps(147, 148, 149, 163);
    EXPECT_FALSE(button.IsHover());
    for (ButtonLook look :
         {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled}) {
        EXPECT_EQ(button.Picture(look).size(), QSize(96, 31));
    }
    EXPECT_NE(button.Picture(ButtonLook::Normal), button.Picture(ButtonLook::Disabled));
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentLook(), ButtonLook::Disabled);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(CBitmapBtn, AMissingBitmapLeavesThatLookEmpty) {
    ui::CBitmapBtn button;
    button.SetBitmaps(147, 99999, 149, 163);
    EXPECT_TRUE(button.Picture(ButtonLook::Hover).isNull());
    EXPECT_FALSE(button.Picture(ButtonLook::Normal).isNull());
}

}  // namespace
