#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <string>
#include <vector>

#include "ui/ZindleDisplay.h"

namespace {

using platform::Point;
using platform::Rect;

constexpr QSize kDisplaySize(211, 177);

QImage Solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// Pictures of a known colour per element, and a game snapshot of a given rectangle.
class FakePictures : public ui::DisplayPictures {
public:
    Rect rect{0, 0, 0, 0};
    QImage game;
    Rect GameSnapshotRect() const override { return rect; }
    ui::CTransBmp GameSnapshot() const override { return ui::CTransBmp(game); }
    ui::CTransBmp ElementSnapshot(int id) const override {
        return ui::CTransBmp(Solid(8, 8, ElementColour(id)));
    }
    static QRgb ElementColour(int id) { return qRgb(10 * id, 100, 50); }
};

std::string State(std::initializer_list<int> shown) {
    std::string state(23, '.');
    for (int id : shown) {
        state[static_cast<std::size_t>(id)] = 'X';
    }
    return state;
}

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest() : display(settings) {
        display.SetPictures(&pictures);
        display.SetClickPointSource([this] { return click; });
        display.resize(kDisplaySize);
    }
    QImage PaintOnce() {
        QImage image(kDisplaySize, QImage::Format_RGB32);
        QPainter painter(&image);
        display.Paint(painter, kDisplaySize);
        return image;
    }
    /// The mark's body 12 pixels below and right of its top-left corner is red.
    static bool MarkAt(const QImage& image, Point hint) {
        const QRgb pixel = image.pixel(hint.x - 1, hint.y - 4);
        return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
    }
    config::Settings settings;
    FakePictures pictures;
    Point click{-1, -1};
    ui::ZindleDisplay display;
};

struct MapCase {
    Rect area;
    Point click;
    QSize thumbnail;
    Point expected;
};

class MapClickPointTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapClickPointTest, ScalesDownButNeverUp) {
    const MapCase& c = GetParam();
    EXPECT_EQ(ui::ZindleDisplay::ThumbnailSize(c.area), c.thumbnail);
    EXPECT_EQ(ui::ZindleDisplay::MapClickPoint(c.area, c.click), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, MapClickPointTest,
    ::testing::Values(
        // 420 x 320 shows as 210 x 160; 100 right and 50 below the corner maps to (51, 31).
        MapCase{{30, 40, 449, 359}, {130, 90}, {210, 160}, {51, 31}},
        // 200 x 100 shows at its own size; offset (10, 10) maps to (11, 16).
        MapCase{{5, 7, 204, 106}, {15, 17}, {200, 100}, {11, 16}},
        MapCase{{0, 0, 0, 0}, {0, 0}, {1, 1}, {1, 6}}));

TEST(ZindleDisplayPositions, GridAndButtonPlaces) {
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(0), (Point{16, 8}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(11), (Point{64, 40}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(13), (Point{60, 80}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(17), (Point{62, 60}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(22), (Point{60, 80}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(23), (Point{-1, -1}));
    EXPECT_EQ(ui::ZindleDisplay::ElementPosition(-1), (Point{-1, -1}));
}

TEST_F(DisplayTest, BeforeTheFirstStateOnlyTheSkinPanelShows) {
    display.SetMoves({13});
    const QImage image = PaintOnce();
    EXPECT_FALSE(MarkAt(image, {60, 80}));
    EXPECT_EQ(display.PaintCount(), 0);
}

// With "Always hint" the mark shows on repaints 1, 3, 5 and 7 after SetMoves and is gone
// after repaint 7.
TEST_F(DisplayTest, BlinkSequenceWithAlwaysHint) {
    settings.AlwaysHint = true;
    display.SetState(State({13}));
    display.SetMoves({13});
    std::vector<bool> drawn;
    for (int paint = 1; paint <= 10; ++paint) {
        drawn.push_back(MarkAt(PaintOnce(), {60, 80}));
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true, false, true, false,
                                        false, false}));
    EXPECT_EQ(display.HintPoints()[0], (Point{-1, -1}));
}

TEST_F(DisplayTest, TheSamePointKeepsTheRhythmAndANewOneRestartsIt) {
    settings.AlwaysHint = true;
    display.SetState(State({13}));
    display.SetMoves({13});
    EXPECT_TRUE(MarkAt(PaintOnce(), {60, 80}));
    display.SetMoves({13});  // same point: the next repaint is the "off" one
    EXPECT_FALSE(MarkAt(PaintOnce(), {60, 80}));
    display.SetMoves({12});  // a new point is drawn at once
    EXPECT_FALSE(display.BlinkPhase());
    EXPECT_TRUE(MarkAt(PaintOnce(), {60, 60}));
}

TEST_F(DisplayTest, WithoutAlwaysHintTheMarkShowsOnce) {
    settings.AlwaysHint = false;
    display.SetState(State({13}));
    display.SetMoves({13});
    EXPECT_TRUE(MarkAt(PaintOnce(), {60, 80}));
    EXPECT_FALSE(MarkAt(PaintOnce(), {60, 80}));
}

TEST_F(DisplayTest, AnEmptyMoveRemovesTheMark) {
    display.SetState(State({13}));
    display.SetMoves({13});
    display.SetMoves({});
    EXPECT_FALSE(MarkAt(PaintOnce(), {60, 80}));
}

TEST_F(DisplayTest, EngineClickPointIsDrawnOverTheThumbnail) {
    pictures.rect = {30, 40, 449, 359};
    pictures.game = Solid(420, 320, qRgb(0, 0, 200));
    click = {130, 90};
    display.SetState(State({}));
    display.SetMoves({22});
    EXPECT_EQ(display.HintPoints()[0], (Point{51, 31}));
    const QImage image = PaintOnce();
    EXPECT_EQ(image.pixel(1, 6), qRgb(0, 0, 200));      // thumbnail's corner at (1, 6)
    EXPECT_EQ(image.pixel(210, 165), qRgb(0, 0, 200));  // its last pixel
    EXPECT_NE(image.pixel(211, 166), qRgb(0, 0, 200));
    EXPECT_TRUE(MarkAt(image, {51, 31}));
}

struct ElementCase {
    const char* name;
    std::string state;
    std::vector<int> moves;
    int drawnElement;  ///< -1: the thumbnail
};

class ElementChoiceTest : public DisplayTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementChoiceTest, DrawsTheRightPicture) {
    const ElementCase& c = GetParam();
    pictures.rect = {0, 0, 209, 159};
    pictures.game = Solid(210, 160, qRgb(0, 0, 200));
    display.SetState(c.state);
    display.SetMoves(c.moves);
    const QImage image = PaintOnce();
    if (c.drawnElement < 0) {
        EXPECT_EQ(image.pixel(100, 150), qRgb(0, 0, 200));
    } else {
        const Point at = ui::ZindleDisplay::ElementPosition(c.drawnElement);
        // The element picture's far corner, which the mark never covers.
        EXPECT_EQ(image.pixel(at.x + 7, at.y + 7), FakePictures::ElementColour(c.drawnElement));
        EXPECT_NE(image.pixel(100, 150), qRgb(0, 0, 200)) << "thumbnail drawn as well";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementChoiceTest,
    ::testing::Values(ElementCase{"Element13", State({13}), {13}, 13},
                      ElementCase{"Only12Of12And14", State({12, 14}), {}, 12},
                      ElementCase{"HintOn15Position", State({15}), {12}, 15},
                      ElementCase{"15WithoutHint", State({15}), {}, -1},
                      ElementCase{"Nothing", State({}), {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
