// Every glyph of the three glyph sets, cut from the practice table's own sprites, reads back
// as its character when drawn the way the game draws it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Pictures.h"
#include "platform/sim/SimDesktop.h"
#include "recog/GlyphTables.h"
#include "recog/TextRecog.h"
#include "tests/common/TestPaths.h"

namespace {

using screen::Colour;
using screen::CxImage;
using screen::MakeColour;

const std::string kSprites = zindle::test::SourceDir() + "/practice/sprites/";
constexpr platform::WindowId kGameWindow = 0x4242;

struct GlyphSprite {
    int setId = 0;
    char character = 0;
    std::string sprite;
};

/// The glyph list the tables were generated from: "set character sprite r g b" per line.
std::vector<GlyphSprite> GlyphSprites() {
    std::vector<GlyphSprite> list;
    std::ifstream in(kSprites + "glyphs.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GlyphSprite glyph;
        fields >> glyph.setId >> glyph.character >> glyph.sprite;
        list.push_back(glyph);
    }
    return list;
}

CxImage Sprite(const std::string& name) {
    CxImage image;
    EXPECT_TRUE(image.Load(kSprites + name + ".bmp")) << name << ": " << image.LastError();
    return image;
}

/// How the game draws each set: ground colour, text colour and tolerance of the reader,
/// and the reader's rectangle size.
struct SetLook {
    Colour ground;
    Colour text;
    Colour background;  // the background colour the reader is given
    int tolerance;
    int width;
    int height;
};

SetLook LookOf(int setId) {
    switch (setId) {
        case recog::kTokenGlyphSet:
            return {MakeColour(0, 0, 0), MakeColour(202, 213, 215), MakeColour(0, 0, 0), 5, 104, 17};
        case recog::kRankGlyphSet:
            return {MakeColour(250, 240, 215), MakeColour(0, 0, 0), MakeColour(255, 255, 255), 5,
                    23, 26};
        default:
            return {MakeColour(0, 0, 0), MakeColour(253, 232, 0), MakeColour(0, 0, 0), 25, 23, 26};
    }
}

std::string Read(const CxImage& strip, int setId, Colour text, const SetLook& look) {
    sim::SimDesktop desktop;
    screen::WindowCapture capture(desktop);
    capture.Assign(kGameWindow, strip);
    recog::TextRecog reader(capture);
    reader.Init(kGameWindow, 100, 200, setId);
    return reader.ReadText({0, 0, strip.Width() - 1, strip.Height() - 1}, text, look.background,
                           false, look.tolerance, 1, true);
}

TEST(GlyphSets, EverySpriteReadsAsItsCharacter) {
    const std::vector<GlyphSprite> glyphs = GlyphSprites();
    ASSERT_EQ(glyphs.size(), 20u + 42u + 3u);
    for (const GlyphSprite& glyph : glyphs) {
        const SetLook look = LookOf(glyph.setId);
        const CxImage sprite = Sprite(glyph.sprite);
        CxImage strip = pictures::Filled(look.width, look.height, look.ground);
        // Where the practice table draws it inside the reader's rectangle.
        pictures::Paste(strip, sprite, 2, 2);
        EXPECT_EQ(Read(strip, glyph.setId, look.text, look), std::string(1, glyph.character))
            << glyph.sprite;
    }
}

TEST(GlyphSets, RedRanksReadWithTheRedTextColour) {
    const SetLook look = LookOf(recog::kRankGlyphSet);
    const Colour red = MakeColour(191, 0, 0);
    for (const GlyphSprite& glyph : GlyphSprites()) {
        if (glyph.setId != recog::kRankGlyphSet) continue;
        std::string redName = glyph.sprite;
        redName.back() = 'r';
        CxImage strip = pictures::Filled(look.width, look.height, look.ground);
        pictures::Paste(strip, Sprite(redName), 2, 2);
        EXPECT_EQ(Read(strip, glyph.setId, red, look), std::string(1, glyph.character)) << redName;
        // The black reading of a red rank finds nothing, so the reader then tries red.
        EXPECT_EQ(Read(strip, glyph.setId, look.text, look), "") << redName;
    }
}

TEST(GlyphSets, TokenCounterReadsEveryDigitInBothFonts) {
    const SetLook look = LookOf(recog::kTokenGlyphSet);
    for (const char* font : {"tokA_", "tokB_"}) {
        CxImage strip = pictures::Filled(look.width, look.height, look.ground);
        const std::string digits = "12345678";
        for (std::size_t i = 0; i < digits.size(); ++i) {
            pictures::Paste(strip, Sprite(font + std::string(1, digits[i])),
                            5 + 12 * static_cast<int>(i), 1);
        }
        const std::string text = Read(strip, recog::kTokenGlyphSet, look.text, look);
        EXPECT_EQ(text, digits) << font;
        EXPECT_EQ(recog::TextToInt(text), 12345678);

        CxImage other = pictures::Filled(look.width, look.height, look.ground);
        for (int i = 0; i < 3; ++i) {
            pictures::Paste(other, Sprite(font + std::string(1, "903"[i])), 5 + 12 * i, 1);
        }
        EXPECT_EQ(Read(other, recog::kTokenGlyphSet, look.text, look), "903") << font;
    }
}

// The game's own "8" of the token counter, given as its run signature: drawn back into a glyph
// (one empty column each side) in the token colour and matched, it must read "8", whatever
// the other records of the set look like.
TEST(GlyphSets, TheGamesEightOfTheTokenCounterReadsAsEight) {
    const std::vector<int> signature = {3, 4, 3, 0, 2, 6, 2, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2,
                                        3, 1, 0, 1, 3, 2, 3, 1, 0, 2, 6, 2, 0, 3, 4, 3, 0,
                                        2, 2, 2, 2, 2, 0, 1, 3, 2, 3, 1, 0, 1, 3, 2, 3, 1,
                                        0, 1, 3, 2, 3, 1, 0, 2, 6, 2, 0, 3, 4, 3, 0, -1};
    const SetLook look = LookOf(recog::kTokenGlyphSet);
    CxImage glyph = pictures::Filled(10, 13, look.ground);
    int x = 0;
    int y = 0;
    bool ink = false;  // every row starts with the background
    for (int run : signature) {
        if (run < 0) break;
        if (run == 0) {
            ASSERT_EQ(x, 10) << "row " << y;
            x = 0;
            ++y;
            ink = false;
            continue;
        }
        for (int i = 0; i < run; ++i, ++x) {
            if (ink) pictures::Put(glyph, x, y, look.text);
        }
        ink = !ink;
    }
    ASSERT_EQ(y, 13);
    sim::SimDesktop desktop;
    screen::WindowCapture capture(desktop);
    recog::TextRecog reader(capture);
    reader.Init(kGameWindow, 100, 200, recog::kTokenGlyphSet);
    EXPECT_EQ(reader.MatchGlyph(glyph, look.text, look.background, look.tolerance), '8');

    // And inside the token counter, among other digits of its font.
    CxImage strip = pictures::Filled(look.width, look.height, look.ground);
    pictures::Paste(strip, Sprite("tokA_1"), 5, 2);
    pictures::Paste(strip, glyph, 14, 2);
    pictures::Paste(strip, Sprite("tokA_0"), 25, 2);
    EXPECT_EQ(Read(strip, recog::kTokenGlyphSet, look.text, look), "180");
}

TEST(GlyphSets, TenReadsFromItsOwnGlyph) {
    // The ten is one glyph "T", which the screen reader turns into rank 10.
    const SetLook look = LookOf(recog::kRankGlyphSet);
    for (const char* name : {"rank1_T_v1_b", "rank2_T_v2_b", "rank2_T_v7_r"}) {
        CxImage strip = pictures::Filled(look.width, look.height, look.ground);
        pictures::Paste(strip, Sprite(name), 2, 2);
        const Colour ink =
            name[std::string(name).size() - 1] == 'r' ? MakeColour(191, 0, 0) : look.text;
        EXPECT_EQ(Read(strip, recog::kRankGlyphSet, ink, look), "T") << name;
    }
}

}  // namespace
