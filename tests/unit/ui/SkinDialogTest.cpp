#include <gtest/gtest.h>

#include <QPainter>

#include "ui/CSkinDialog.h"

namespace {

using platform::Rect;

class SkinDialog : public ui::CSkinDialog {
public:
    SkinDialog() : ui::CSkinDialog(156) { InitSkinDialog(); }
    using ui::CSkinDialog::SetExpanded;
};

TEST(SkinDialog, TextRectanglesOfTheMainWindowsClient) {
    const auto rects = ui::CSkinDialog::TextRects(227, 328);
    const Rect expected[] = {
        {9, 309, 152, 326}, {168, 309, 227, 326}, {9, 190, 111, 203},
        {112, 190, 222, 203}, {9, 208, 222, 223},
    };
    for (std::size_t slot = 0; slot < rects.size(); ++slot) {
        EXPECT_EQ(rects[slot], expected[slot]) << "slot " << slot;
    }
}

TEST(SkinDialog, ClientIsTheSkinsSizeAndResizesMoveTheRectangles) {
    SkinDialog dialog;
    EXPECT_EQ(dialog.Client()->size(), QSize(227, 328));
    EXPECT_EQ(dialog.TextRectangles(), ui::CSkinDialog::TextRects(227, 328));
    dialog.OnClientResize(227, 96);
    EXPECT_EQ(dialog.TextRectangles(), ui::CSkinDialog::TextRects(227, 96));
    // Minimising reports a zero height: the rectangles stay.
    dialog.OnClientResize(0, 0);
    EXPECT_EQ(dialog.TextRectangles(), ui::CSkinDialog::TextRects(227, 96));
}

TEST(SkinDialog, SetTextAcceptsSlotsZeroToFourOnly) {
    SkinDialog dialog;
    EXPECT_TRUE(dialog.SetText(0, "Game Not Found"));
    EXPECT_TRUE(dialog.SetText(4, "Tokens: 0", false));
    EXPECT_FALSE(dialog.SetText(5, "lost"));
    EXPECT_EQ(dialog.Text(0), "Game Not Found");
    EXPECT_EQ(dialog.Text(4), "Tokens: 0");
}

TEST(SkinDialog, StatusTextIsDrawnWhiteInItsRectangle) {
    SkinDialog dialog;
    QImage before(227, 328, QImage::Format_RGB32);
    {
        QPainter painter(&before);
        dialog.PaintClient(painter);
    }
    dialog.SetText(0, "Game Not Found");
    QImage after(227, 328, QImage::Format_RGB32);
    {
        QPainter painter(&after);
        dialog.PaintClient(painter);
    }
    int whiteInSlot = 0;
    int changedOutside = 0;
    const QRect slot = ui::ToQRect(dialog.TextRectangles()[0]);
    for (int y = 0; y < 328; ++y) {
        for (int x = 0; x < 227; ++x) {
            const bool differs = before.pixel(x, y) != after.pixel(x, y);
            if (slot.contains(x, y)) {
                whiteInSlot += qRed(after.pixel(x, y)) > 200 && qBlue(after.pixel(x, y)) > 200;
            } else {
                changedOutside += differs;
            }
        }
    }
    EXPECT_GT(whiteInSlot, 20);
    EXPECT_EQ(changedOutside, 0);
}

struct LookCase {
    bool expanded;
    bool running;
    bool showHint;
    bool playHint;
};

class AutoPlayLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(AutoPlayLookTest, EnablesTheHintButtonsAsTheSituationAllows) {
    const LookCase& c = GetParam();
    SkinDialog dialog;
    dialog.SetExpanded(c.expanded);
    dialog.SetAutoPlayLook(c.running);
    int enabledHint = 0;
    for (ui::CBitmapBtn* button : dialog.Client()->findChildren<ui::CBitmapBtn*>()) {
        enabledHint += button->isEnabled();
    }
    // AutoPlay and Collapse are always usable.
    EXPECT_EQ(enabledHint, 2 + int(c.showHint) + int(c.playHint));
}

INSTANTIATE_TEST_SUITE_P(Situations, AutoPlayLookTest,
                         ::testing::Values(LookCase{true, false, true, true},
                                           LookCase{false, false, false, true},
                                           LookCase{true, true, false, false},
                                           LookCase{false, true, false, false}));

}  // namespace
