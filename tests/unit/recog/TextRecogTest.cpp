#include "recog/TextRecog.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Pictures.h"
#include "platform/sim/SimDesktop.h"
#include "recog/GlyphTables.h"
#include "image/Capture.h"

namespace {

using screen::Colour;
using screen::CxImage;
using screen::MakeColour;

constexpr Colour kInk = MakeColour(202, 213, 215);
constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr platform::WindowId kGameWindow = 0x4242;

// Token-font digits as the practice table draws them (10 x 13, ink '#').
const std::vector<std::string> kOne = {"....###...", "...####...", "..#####...", "....###...",
                                       "....###...", "....###...", "....###...", "....###...",
                                       "....###...", "....###...", "....###...", "..#######.",
                                       "..#######."};

/// The ink of a glyph drawn from text rows, its columns as they are (no margin added).
CxImage Glyph(const std::vector<std::string>& rows) { return pictures::FromRows(rows, kInk, kBlack); }

/// A strip holding the given glyph pictures side by side from column `left`, `spacing` apart.
CxImage Strip(int width, int height, const std::vector<CxImage>& glyphs, int left, int spacing,
              int top = 1) {
    CxImage strip = pictures::Filled(width, height, kBlack);
    int x = left;
    for (const CxImage& glyph : glyphs) {
        pictures::Paste(strip, glyph, x, top);
        x += spacing;
    }
    return strip;
}

class ReaderTest : public testing::Test {
protected:
    std::string Read(const CxImage& strip, int gap = 1, int setId = recog::kTokenGlyphSet) {
        capture_.Assign(kGameWindow, strip);
        reader_.Init(kGameWindow, 10, 20, setId);
        return reader_.ReadText({0, 0, strip.Width() - 1, strip.Height() - 1}, kInk, kBlack,
                                false, 5, gap, true);
    }

    sim::SimDesktop desktop_;
    screen::WindowCapture capture_{desktop_};
    recog::TextRecog reader_{capture_};
};

TEST_F(ReaderTest, InitStoresItsValues) {
    reader_.Init(kGameWindow, 12, -34, 2003);
    EXPECT_EQ(reader_.Window(), kGameWindow);
    EXPECT_EQ(reader_.AnchorX(), 12);
    EXPECT_EQ(reader_.AnchorY(), -34);
    EXPECT_EQ(reader_.GlyphSetId(), 2003);
}

TEST_F(ReaderTest, ReadsGlyphsLeftToRight) {
    EXPECT_EQ(Read(Strip(40, 15, {Glyph(kOne), Glyph(kOne)}, 3, 12)), "11");
}

TEST_F(ReaderTest, GlyphTouchingTheFirstColumnIsSkipped) {
    // The "1" has ink from its column 2: pasted at -2 its stem starts in column 0.
    EXPECT_EQ(Read(Strip(40, 15, {Glyph(kOne), Glyph(kOne)}, -2, 14)), "1");
    EXPECT_EQ(Read(Strip(40, 15, {Glyph(kOne), Glyph(kOne)}, -1, 14)), "11");
}

TEST_F(ReaderTest, LastGlyphWithoutAClosingEmptyColumnStopsReading) {
    // Second "1" ends its ink at the strip's last column.
    const CxImage strip = Strip(27, 15, {Glyph(kOne), Glyph(kOne)}, 2, 16);
    EXPECT_EQ(Read(strip), "1");
    EXPECT_EQ(Read(Strip(28, 15, {Glyph(kOne), Glyph(kOne)}, 2, 16)), "11");
}

TEST_F(ReaderTest, UnknownGlyphReadsAsAFullStop) {
    const CxImage block = Glyph({"####", "####", "####"});
    EXPECT_EQ(Read(Strip(30, 15, {Glyph(kOne), block}, 2, 12)), "1.");
    // A set id with no section in the table knows no glyph at all.
    EXPECT_EQ(Read(Strip(30, 15, {Glyph(kOne)}, 2, 12), 1, 1999), ".");
}

TEST_F(ReaderTest, EmptyAndTinyStripsReadNothing) {
    EXPECT_EQ(Read(pictures::Filled(30, 15, kBlack)), "");
    EXPECT_EQ(Read(pictures::Filled(1, 1, kInk)), "");
    EXPECT_EQ(Read(pictures::Filled(3, 1, kBlack)), "");
    capture_.Clear();
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    EXPECT_EQ(reader_.ReadText({0, 0, 20, 10}, kInk, kBlack, false, 5, 1, true), "");
    EXPECT_EQ(reader_.ReadText({5, 5, 4, 4}, kInk, kBlack, false, 5, 1, true), "");
}

TEST_F(ReaderTest, NoiseNeverCrashesAndGapsBelowOneStillEnd) {
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        CxImage noise = pictures::Filled(60, 17, kBlack);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (random() % 3 == 0) pictures::Put(noise, x, y, kInk);
            }
        }
        for (int gap : {1, 0, -5, 3}) {
            const std::string text = Read(noise, gap);
            EXPECT_LE(text.size(), 30u);
        }
    }
}

TEST_F(ReaderTest, RectangleOutsideTheCaptureReadsNothing) {
    capture_.Assign(kGameWindow, Strip(40, 15, {Glyph(kOne)}, 3, 12));
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    EXPECT_EQ(reader_.ReadText({100, 100, 130, 120}, kInk, kBlack, false, 5, 1, true), "");
    EXPECT_EQ(reader_.ReadText({-30, -10, -1, -1}, kInk, kBlack, false, 5, 1, true), "");
}

// --- MatchGlyph --------------------------------------------------------------------------------

/// The "1" as the reader cuts it: one empty column each side, rows from first to last ink.
CxImage CutOne(int extraRight = 0, int extraRows = 0) {
    CxImage glyph = pictures::Filled(9 + extraRight, 13 + extraRows, kBlack);
    pictures::Paste(glyph, Glyph(kOne), -1, 0);
    return glyph;
}

TEST_F(ReaderTest, RunsOffByOnePixelAlwaysMatch) {
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    EXPECT_EQ(reader_.MatchGlyph(CutOne(), kInk, kBlack, 5), '1');
    // One more empty column: the last run of every row is one pixel longer.
    EXPECT_EQ(reader_.MatchGlyph(CutOne(1), kInk, kBlack, 5), '1');
    // Two more: every row's last run is off by two, far beyond the run tolerance of 2.
    EXPECT_EQ(reader_.MatchGlyph(CutOne(2), kInk, kBlack, 5), '.');
}

TEST_F(ReaderTest, GlyphWithOneRowMoreThanEveryRecordIsUnknown) {
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    EXPECT_EQ(reader_.MatchGlyph(CutOne(0, 1), kInk, kBlack, 5), '.');
}

TEST_F(ReaderTest, RunAndRowTolerancesOfTheSection) {
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    // Widening the foot of the "1" by two pixels on the right changes two runs per foot row
    // by more than one: two rows give four differences, beyond the run tolerance of 2.
    CxImage glyph = CutOne();
    pictures::Put(glyph, 7, 5, kInk);  // one row gains runs: a row difference (tolerance 1)
    EXPECT_EQ(reader_.MatchGlyph(glyph, kInk, kBlack, 5), '1');
    pictures::Put(glyph, 7, 7, kInk);  // a second such row: two row differences
    EXPECT_EQ(reader_.MatchGlyph(glyph, kInk, kBlack, 5), '.');
}

TEST_F(ReaderTest, GlyphWithoutTextIsUnknown) {
    reader_.Init(kGameWindow, 0, 0, recog::kTokenGlyphSet);
    EXPECT_EQ(reader_.MatchGlyph(pictures::Filled(8, 13, kBlack), kInk, kBlack, 5), '.');
    EXPECT_EQ(reader_.MatchGlyph(CxImage{}, kInk, kBlack, 5), '.');
}

// --- column scans ------------------------------------------------------------------------------

/// A one-row strip: '#' text, '.' background.
CxImage Columns(const std::string& pattern) { return Glyph({pattern}); }

struct ScanCase {
    const char* pattern;
    int start;
    int glyphStart;
    int glyphEnd;  // FindGlyphEnd from the same start column
};

class ColumnScan : public testing::TestWithParam<ScanCase> {};

TEST_P(ColumnScan, StartNeedsAnEmptyColumnFirstAndEndIsTheNextEmptyColumn) {
    const ScanCase& c = GetParam();
    const CxImage strip = Columns(c.pattern);
    EXPECT_EQ(recog::TextRecog::FindGlyphStart(strip, c.start, kInk), c.glyphStart);
    EXPECT_EQ(recog::TextRecog::FindGlyphEnd(strip, c.start, kInk), c.glyphEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, ColumnScan,
                         testing::Values(ScanCase{"..##..", 0, 1, 0},
                                         ScanCase{"##..##", 0, 3, 2},
                                         ScanCase{"##..##", 2, 3, 2},
                                         ScanCase{"##..##", 4, -1, -1},
                                         ScanCase{".#", 0, 0, 0},
                                         ScanCase{"#", 0, -1, -1},
                                         ScanCase{"....", 0, -1, 0},
                                         ScanCase{"#.#.", 1, 1, 1},
                                         ScanCase{"..#", 5, -1, -1},
                                         ScanCase{"..#", -3, 1, 0}));

TEST(Binarize, ToleranceIsInclusivePerChannel) {
    struct Case {
        Colour pixel;
        bool text;
    };
    const Case cases[] = {
        {MakeColour(202, 213, 215), true},  {MakeColour(207, 213, 215), true},
        {MakeColour(208, 213, 215), false}, {MakeColour(202, 208, 215), true},
        {MakeColour(202, 207, 215), false}, {MakeColour(202, 213, 220), true},
        {MakeColour(202, 213, 221), false}, {MakeColour(197, 218, 210), true},
    };
    for (const Case& c : cases) {
        CxImage one = pictures::Filled(1, 1, c.pixel);
        CxImage out;
        EXPECT_EQ(recog::Binarize(one, kInk, MakeColour(1, 2, 3), 5, out), c.text);
        EXPECT_EQ(pictures::At(out, 0, 0), c.text ? kInk : MakeColour(1, 2, 3));
    }
    CxImage out;
    EXPECT_FALSE(recog::Binarize(CxImage{}, kInk, kBlack, 5, out));
    EXPECT_FALSE(out.IsValid());
}

TEST(FindColourPixel, WalksRowsInTheGivenDirectionAndColumnsLeftToRight) {
    const CxImage image = Glyph({"....", ".#..", "...#", "#..."});
    using recog::RowSearch;
    EXPECT_EQ(recog::FindColourPixel(image, kInk, 0, 3, 0, 3, RowSearch::Down),
              (platform::Point{1, 1}));
    EXPECT_EQ(recog::FindColourPixel(image, kInk, 0, 3, 3, 0, RowSearch::Up),
              (platform::Point{0, 3}));
    EXPECT_EQ(recog::FindColourPixel(image, kInk, 0, 3, 2, 0, RowSearch::Up),
              (platform::Point{3, 2}));
    EXPECT_EQ(recog::FindColourPixel(image, kInk, 2, 3, 0, 3, RowSearch::Down),
              (platform::Point{3, 2}));
    EXPECT_FALSE(recog::FindColourPixel(image, kInk, 2, 2, 0, 3, RowSearch::Down).has_value());
    EXPECT_FALSE(recog::FindColourPixel(image, kInk, 0, 3, 3, 0, RowSearch::Down).has_value());
    EXPECT_FALSE(recog::FindColourPixel(CxImage{}, kInk, 0, 3, 0, 3, RowSearch::Down).has_value());
}

TEST(TextToInt, DigitsOnlyAndALeadingMinus) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"1,250", 1250}, {"-7", -7},  {"-12", -12},  {"K", 0},         {".", 0},
        {"", 0},         {"1.2", 12}, {"12-", 12},   {"--5", -5},      {"a-5", 5},
        {"0", 0},        {"T", 0},    {"007", 7},    {"99999999999", INT_MAX},
        {"-99999999999", -INT_MAX},   {"12345678", 12345678},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recog::TextToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(GlyphHash, KnownValuesLeaveRowPaddingOut) {
    CxImage two = pictures::Filled(2, 1, 0);  // stride 8: two filler bytes per row
    pictures::Put(two, 0, 0, MakeColour(3, 2, 1));
    pictures::Put(two, 1, 0, MakeColour(6, 5, 4));
    two.RowPointer(0)[6] = 0xAB;  // filler must not count
    EXPECT_EQ(recog::GlyphHash(two), 0xf5f584bau);
    EXPECT_EQ(recog::GlyphHash(pictures::Filled(1, 1, 0)), 0x6c9a2460u);
    EXPECT_EQ(recog::GlyphHash(CxImage{}), 0xffffffffu);
    // Rows from the top: a 3 x 2 picture with its top row white, black, white.
    const CxImage glyph = pictures::FromRows({".#.", "###"}, kBlack, MakeColour(255, 255, 255));
    EXPECT_EQ(recog::GlyphHash(glyph), 0x2adffc95u);
}

// --- dump mode ---------------------------------------------------------------------------------

class DumpTest : public ReaderTest {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) /
               (std::string("zindle-dump-") +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        recog::ResetGlyphDump();
        recog::SetDebugLogFile(dir_ / "debug.log");
    }
    void TearDown() override {
        recog::SetDebugLogFile({});
        recog::ResetGlyphDump();
        std::filesystem::remove_all(dir_);
    }
    std::vector<std::string> LogLines() {
        std::ifstream in(dir_ / "debug.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::filesystem::path dir_;
};

TEST_F(DumpTest, UnknownGlyphIsDumpedOnceAsBitmapAndTableRecord) {
    const CxImage block = pictures::FromRows({".##.", ".#..", "...."}, kInk, kBlack);
    const std::string prefix = (dir_ / "new_lett_").string();
    reader_.DumpGlyph(block, kInk, kBlack, 5, prefix);
    reader_.DumpGlyph(block, kInk, kBlack, 5, prefix);  // same picture: not again
    reader_.DumpGlyph(pictures::Filled(3, 3, kBlack), kInk, kBlack, 5, prefix);  // no text
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    CxImage twoColour;
    recog::Binarize(block, kInk, kBlack, 5, twoColour);
    char expected[128];
    std::snprintf(expected, sizeof expected, "case 0x%x: return 'new lett 1' ; %s",
                  recog::GlyphHash(twoColour), ",1,2,1,0,1,1,2,0,4,0,-1");
    EXPECT_EQ(lines[0], expected);
    CxImage saved;
    ASSERT_TRUE(saved.Load(prefix + "1.bmp")) << saved.LastError();
    EXPECT_EQ(pictures::At(saved, 1, 0), kInk);
    EXPECT_EQ(pictures::At(saved, 0, 0), kBlack);
    EXPECT_FALSE(std::filesystem::exists(prefix + "2.bmp"));

    reader_.DumpGlyph(Glyph({"#"}), kInk, kBlack, 5, prefix);
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_NE(LogLines()[1].find("'new lett 2' ; ,1,0,-1"), std::string::npos);
}

TEST_F(DumpTest, ReadTextDumpsOnlyIntoTheFolderItWasGiven) {
    const CxImage strip = Strip(30, 15, {Glyph({"###", "#.#"})}, 3, 12);
    EXPECT_EQ(Read(strip), ".");
    capture_.Assign(kGameWindow, strip);
    EXPECT_EQ(reader_.ReadText({0, 0, 29, 14}, kInk, kBlack, true, 5, 1, true), ".");
    EXPECT_TRUE(LogLines().empty());  // no folder: dumping stays off
    reader_.SetDumpFolder(dir_);
    EXPECT_EQ(reader_.ReadText({0, 0, 29, 14}, kInk, kBlack, true, 5, 1, true), ".");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "new_lett_1.bmp"));
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(DumpTest, FirstWriteReplacesTheOldLog) {
    {
        std::ofstream old(dir_ / "debug.log");
        old << "old line\n";
    }
    recog::WriteDebugLog("value %d", 5);
    recog::WriteDebugLog("%s", "next");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"value 5", "next"}));
    recog::SetDebugLogFile({});
    recog::WriteDebugLog("dropped");
    EXPECT_EQ(LogLines().size(), 2u);
}

}  // namespace
