#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Pictures.h"
#include "platform/sim/SimDesktop.h"
#include "recog/GlyphSignature.h"
#include "recog/GlyphTables.h"
#include "recog/TextRecog.h"
#include "screen/CalibrationFiles.h"
#include "screen/Calibrator.h"
#include "screen/GameScreen.h"
#include "image/Capture.h"

namespace {

namespace fs = std::filesystem;
using screen::CxImage;

constexpr screen::Colour kInk = screen::MakeColour(202, 213, 215);
constexpr screen::Colour kBlack = screen::MakeColour(0, 0, 0);

// Token-font "1" as the practice table draws it.
const std::vector<std::string> kOne = {"....###...", "...####...", "..#####...", "....###...",
                                       "....###...", "....###...", "....###...", "....###...",
                                       "....###...", "....###...", "....###...", "..#######.",
                                       "..#######."};

std::vector<std::uint8_t> BmpBytes(const CxImage& picture) {
    CxImage copy = picture;
    return copy.EncodeBmp();
}

/// The built-in template of an id with one pixel changed, as a calibration would have it.
CxImage AlteredTemplate(int id) {
    CxImage picture = *screen::BuiltInTemplate(id);
    picture.SetPixel(0, 0, screen::MakeColour(1, 2, 3));
    return picture;
}

/// The built-in section of a glyph set, every code `from` turned into `to`.
screen::GlyphSetEntries BuiltInSet(std::int32_t setId, std::int32_t from = 0, std::int32_t to = 0) {
    const auto section = recog::FindSection(recog::GlyphTable(), setId);
    screen::GlyphSetEntries entries = {setId, section->runTolerance, section->rowTolerance};
    for (const auto& record : section->records) {
        for (std::int32_t value : record) {
            entries.push_back(value == from && value < 0 ? to : value);
        }
    }
    entries.push_back(recog::kSectionEnd);
    return entries;
}

class CalibrationFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("zindle-calibration-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        screen::ResetCalibration();
        fs::remove_all(folder_);
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }

    /// What the token reader makes of the practice table's "1".
    std::string ReadOne() {
        CxImage strip = pictures::Filled(14, 15, kBlack);
        pictures::Paste(strip, pictures::FromRows(kOne, kInk, kBlack), 2, 1);
        capture_.Assign(0x42, strip);
        reader_.Init(0x42, 0, 0, recog::kTokenGlyphSet);
        return reader_.ReadText({0, 0, strip.Width() - 1, strip.Height() - 1}, kInk, kBlack, false,
                                5, 1, true);
    }

    fs::path folder_;
    sim::SimDesktop desktop_;
    screen::WindowCapture capture_{desktop_};
    recog::TextRecog reader_{capture_};
};

// --- template files ------------------------------------------------------------------------

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

std::vector<std::uint8_t> WithHeaderSize(std::vector<std::uint8_t> bytes, std::int32_t width,
                                         std::int32_t height) {
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
        bytes[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
    }
    return bytes;
}

struct HostileTemplate {
    const char* name;
    int id;
    std::vector<std::uint8_t> bytes;
    const char* errorPart;
};

std::vector<HostileTemplate> HostileTemplates() {
    const std::vector<std::uint8_t> corner = BmpBytes(AlteredTemplate(screen::kTableCorner));
    const CxImage* disc = screen::BuiltInTemplate(screen::kTableDisc);
    return {
        {"truncated-pixels", screen::kTableCorner, Truncated(corner, corner.size() - 40),
         "not a BMP the reader can use"},
        {"truncated-header", screen::kTableCorner, Truncated(corner, 30), "not a BMP file"},
        {"empty", screen::kTableCorner, {}, "not a BMP file"},
        {"wrong-size", screen::kTableCorner, BmpBytes(*disc), "template 157 must be 15 x 15"},
        {"huge-dimensions", screen::kTableCorner, WithHeaderSize(corner, 30000, 30000),
         "30000 x 30000 pixels"},
        {"negative-width", screen::kTableCorner, WithHeaderSize(corner, -15, 15), "-15 x 15"},
        {"not-a-bmp", screen::kTableCorner,
         std::vector<std::uint8_t>(100, static_cast<std::uint8_t>('x')), "not a BMP file"},
        {"unknown-id", 999, corner, "999 is not a template id of the reader"},
        {"too-big-a-file", screen::kTableCorner,
         std::vector<std::uint8_t>(screen::kMaxTemplateFileBytes + 1, 0), "at most"},
    };
}

class HostileTemplateTest : public CalibrationFolderTest,
                            public testing::WithParamInterface<HostileTemplate> {};

TEST_P(HostileTemplateTest, IsRefusedWithAReasonAndTheBuiltInStays) {
    const HostileTemplate& hostile = GetParam();
    CxImage picture;
    std::string error;
    EXPECT_FALSE(screen::ParseTemplateFile(hostile.id, hostile.bytes, picture, error));
    EXPECT_NE(error.find(hostile.errorPart), std::string::npos) << error;
    EXPECT_FALSE(picture.IsValid());

    // In a folder beside a good file: only the bad one is refused, naming itself.
    const std::string name = std::to_string(hostile.id) + ".bmp";
    Write(name, hostile.bytes);
    Write("186.bmp", BmpBytes(AlteredTemplate(screen::kTableDisc)));
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find(name), std::string::npos) << load.problems[0];
    EXPECT_NE(load.problems[0].find(hostile.errorPart), std::string::npos) << load.problems[0];
    EXPECT_EQ(load.templateIds, std::vector<int>{screen::kTableDisc});
    EXPECT_EQ(screen::LoadTemplate(screen::kTableCorner),
              screen::BuiltInTemplate(screen::kTableCorner));
    EXPECT_NE(load.Summary().find("1 file refused, built-ins kept"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTemplateTest, testing::ValuesIn(HostileTemplates()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(CalibrationFolderTest, AGoodTemplateReplacesTheBuiltInUntilReset) {
    const CxImage altered = AlteredTemplate(screen::kTableCorner);
    Write("157.bmp", BmpBytes(altered));
    Write("notes.txt", std::string("the user's own file"));
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.templateIds, std::vector<int>{screen::kTableCorner});
    const CxImage* inForce = screen::LoadTemplate(screen::kTableCorner);
    ASSERT_NE(inForce, screen::BuiltInTemplate(screen::kTableCorner));
    EXPECT_EQ(pictures::At(*inForce, 0, 0), pictures::At(altered, 0, 0));
    EXPECT_EQ(load.Summary(), "Calibration: 1 pictures, 0 fonts");

    screen::ResetCalibration();
    EXPECT_EQ(screen::LoadTemplate(screen::kTableCorner),
              screen::BuiltInTemplate(screen::kTableCorner));
}

TEST_F(CalibrationFolderTest, AnIndexedTemplateBecomesTwentyFourBits) {
    const CxImage* builtIn = screen::BuiltInTemplate(screen::kPickTarget);
    CxImage indexed;
    ASSERT_NE(indexed.Create(builtIn->Width(), builtIn->Height(), 8, screen::kCxImageTypeBmp),
              nullptr);
    indexed.SetPaletteColor(0, {10, 20, 30, 0});
    for (int y = 0; y < indexed.Height(); ++y) {
        for (int x = 0; x < indexed.Width(); ++x) {
            indexed.SetPixel(x, y, screen::MakeColour(30, 20, 10));
        }
    }
    CxImage picture;
    std::string error;
    ASSERT_TRUE(screen::ParseTemplateFile(screen::kPickTarget, BmpBytes(indexed), picture, error))
        << error;
    EXPECT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_FALSE(picture.HasPalette());
    EXPECT_EQ(pictures::At(picture, 3, 3), screen::MakeColour(30, 20, 10));
}

TEST_F(CalibrationFolderTest, AMissingFolderIsNoProblem) {
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_ / "none");
    EXPECT_FALSE(load.folderFound);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.Summary(), "Built-in pictures and fonts");
}

TEST_F(CalibrationFolderTest, AFolderThatIsAFileIsRefused) {
    Write("plain", std::string("x"));
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_ / "plain");
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("is not a folder"), std::string::npos);
}

TEST_F(CalibrationFolderTest, ATemplateNameThatIsAFolderOrDeviceIsRefused) {
    fs::create_directory(folder_ / "157.bmp");
    // The device half needs a link to a device: Windows has no /dev and makes links only with
    // a privilege (Wine not at all), so there the folder half runs alone.
    std::error_code noLink;
    fs::create_symlink("/dev/zero", folder_ / "186.bmp", noLink);
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    EXPECT_EQ(load.problems.size(), noLink ? 1u : 2u);
    EXPECT_TRUE(load.templateIds.empty());
}

// --- glyph files ---------------------------------------------------------------------------

struct HostileGlyphs {
    const char* name;
    const char* text;
    const char* errorPart;
};

const HostileGlyphs kHostileGlyphs[] = {
    {"record-without-end-at-set-end", "2003, 2, 1,\n2, 3, 0, 2, 3, 0,\n2000,",
     "line 3: the glyph record of line 2 has no end: set 2003 ends inside it"},
    {"record-without-end-at-file-end", "2003, 2, 1,\n2, 3, 0, -3,\n2, 3, 0,",
     "the glyph record of line 3 has no end: the file ends inside it"},
    {"set-without-end", "2003, 2, 1,\n2, 3, 0, -3,\n", "set 2003 has no end (2000)"},
    {"wrong-set-id", "2004, 2, 1,\n2, 3, 0, -3,\n2000,",
     "set id 2004 is not a glyph set of the reader (2001, 2002, 2003)"},
    {"set-twice", "2003, 2, 1, 2, 3, 0, -3, 2000,\n2003, 2, 1, 2, 3, 0, -3, 2000,",
     "line 2: set 2003 appears twice"},
    {"no-tolerances", "2003, 2", "lacks its run and row tolerances"},
    {"huge-tolerance", "2003, 99, 1, 2, 3, 0, -3, 2000", "a tolerance is 0 to 8, not 99"},
    {"letter-in-a-number-set", "2003, 2, 1, 2, 3, 0, -75, 2000",
     "character code -75 is not a character set 2003 reads"},
    {"code-of-no-character", "2002, 2, 1, 2, 3, 0, -300, 2000",
     "character code -300 is not a character"},
    {"code-inside-a-row", "2001, 2, 1, 2, 3, -3, 2000", "where a row is not ended by 0"},
    {"rows-of-two-widths", "2001, 2, 1, 2, 3, 0, 2, 4, 0, -3, 2000",
     "a row 6 pixels wide in a glyph 5 pixels wide"},
    {"empty-row", "2001, 2, 1, 2, 3, 0, 0, -3, 2000", "a glyph row without runs"},
    {"run-too-long", "2001, 2, 1, 257, 0, -3, 2000", "run length 257 is more than 256"},
    {"number-overflow", "2001, 2, 1, 99999999999, 0, -3, 2000",
     "'99999999999' is not a number the glyph table can hold"},
    {"text-in-the-file", "2001, 2, 1,\nthree, 0, -3, 2000", "line 2: unexpected character 't'"},
    {"binary-bytes", "2001, 2\x01", "unexpected character '\\x1'"},
    {"empty-set", "2001, 2, 1, 2000", "set 2001 has no glyphs"},
    {"nothing", "# only a comment\n", "holds no glyph set"},
};

class HostileGlyphFileTest : public CalibrationFolderTest,
                             public testing::WithParamInterface<HostileGlyphs> {};

TEST_P(HostileGlyphFileTest, IsRefusedWithAReasonAndTheBuiltInFontsStay) {
    const HostileGlyphs& hostile = GetParam();
    std::vector<screen::GlyphSetEntries> sets;
    std::string error;
    EXPECT_FALSE(screen::ParseGlyphFile(hostile.text, sets, error));
    EXPECT_NE(error.find(hostile.errorPart), std::string::npos) << error;
    EXPECT_TRUE(sets.empty());

    Write("glyphs.txt", std::string(hostile.text));
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("glyphs.txt: "), std::string::npos);
    EXPECT_NE(load.problems[0].find("the built-in fonts stay in force"), std::string::npos);
    EXPECT_TRUE(load.glyphSetIds.empty());
    EXPECT_EQ(ReadOne(), "1");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileGlyphFileTest, testing::ValuesIn(kHostileGlyphs),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(CalibrationFolderTest, TheBuiltInTableWrittenAsAFileReadsBackTheSame) {
    std::vector<screen::GlyphSetEntries> sets;
    for (std::int32_t id : screen::CalibrationGlyphSetIds()) {
        sets.push_back(BuiltInSet(id));
    }
    const std::string text = screen::FormatGlyphFile(sets);
    std::vector<screen::GlyphSetEntries> again;
    std::string error;
    ASSERT_TRUE(screen::ParseGlyphFile(text, again, error)) << error;
    EXPECT_EQ(again, sets);
}

TEST_F(CalibrationFolderTest, ACalibratedGlyphSetReplacesTheBuiltInOneUntilReset) {
    EXPECT_EQ(ReadOne(), "1");
    // Every "1" of the token font relabelled "7": the reader must now say 7.
    const std::vector<screen::GlyphSetEntries> sets = {BuiltInSet(recog::kTokenGlyphSet, -1, -7)};
    Write("glyphs.txt", screen::FormatGlyphFile(sets));
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.glyphSetIds, std::vector<std::int32_t>{recog::kTokenGlyphSet});
    EXPECT_EQ(ReadOne(), "7");
    screen::ResetCalibration();
    EXPECT_EQ(ReadOne(), "1");
}

// --- the anchor from colours -----------------------------------------------------------------

/// A table's bet corner as the layout draws it: the dark panel, and the orange line (three rows,
/// 24 wide) whose top-left is 8 right of and 18 above the anchor.
CxImage BetCorner(screen::Colour panel, bool line, platform::Point anchor) {
    CxImage picture = pictures::Filled(400, 300, screen::MakeColour(12, 84, 56));
    for (int y = anchor.y - 28; y < anchor.y + 53; ++y) {
        for (int x = anchor.x - 14; x < anchor.x + 265; ++x) {
            pictures::Put(picture, x, y, panel);
        }
    }
    for (int y = anchor.y - 18; line && y < anchor.y - 15; ++y) {
        for (int x = anchor.x + 8; x < anchor.x + 32; ++x) {
            pictures::Put(picture, x, y, screen::MakeColour(255, 150, 0));
        }
    }
    return picture;
}

TEST(FindAnchorByColours, FindsTheAnchorFromTheOrangeLineOverTheDarkPanel) {
    const platform::Point anchor{60, 120};
    const auto found =
        screen::FindAnchorByColours(BetCorner(screen::MakeColour(33, 33, 33), true, anchor));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->x, anchor.x);
    EXPECT_EQ(found->y, anchor.y);
}

TEST(FindAnchorByColours, NeedsBothTheLineAndTheDarkPanel) {
    const platform::Point anchor{60, 120};
    EXPECT_FALSE(
        screen::FindAnchorByColours(BetCorner(screen::MakeColour(33, 33, 33), false, anchor)));
    EXPECT_FALSE(
        screen::FindAnchorByColours(BetCorner(screen::MakeColour(90, 90, 90), true, anchor)));
    EXPECT_FALSE(screen::FindAnchorByColours(CxImage()));
}

// --- saving and removing -------------------------------------------------------------------

TEST_F(CalibrationFolderTest, ASavedCalibrationLoadsBackAndResetRemovesOnlyItsOwnFiles) {
    screen::CalibrationSet set;
    set.templates.emplace(screen::kTableCorner, AlteredTemplate(screen::kTableCorner));
    set.templates.emplace(screen::kTableDisc, AlteredTemplate(screen::kTableDisc));
    set.glyphSets.push_back(BuiltInSet(recog::kBetGlyphSet));
    Write("175.bmp", BmpBytes(AlteredTemplate(screen::kTableFrameCorner)));  // an older one
    Write("notes.txt", std::string("mine"));
    std::string error;
    ASSERT_TRUE(screen::SaveCalibration(folder_, set, error)) << error;

    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.templateIds, (std::vector<int>{screen::kTableCorner, screen::kTableFrameCorner,
                                                  screen::kTableDisc}));
    EXPECT_EQ(load.glyphSetIds, std::vector<std::int32_t>{recog::kBetGlyphSet});

    int removed = 0;
    ASSERT_TRUE(screen::RemoveCalibration(folder_, removed, error)) << error;
    EXPECT_EQ(removed, 4);
    EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
    fs::remove(folder_ / "notes.txt");
    ASSERT_TRUE(screen::RemoveCalibration(folder_, removed, error));
    EXPECT_EQ(removed, 0);
    EXPECT_FALSE(fs::exists(folder_ / "157.bmp"));
}

/// The regular files directly in `folder` (not in its subfolders) with their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>()};
        }
    }
    return files;
}

/// A calibration made earlier: pictures, all three fonts, a damaged picture and a note.
void WriteEarlierCalibration(const fs::path& folder) {
    const auto write = [&folder](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    const auto bmp = [](int id) {
        const std::vector<std::uint8_t> bytes = BmpBytes(AlteredTemplate(id));
        return std::string(bytes.begin(), bytes.end());
    };
    write("157.bmp", bmp(screen::kTableCorner));
    write("175.bmp", bmp(screen::kTableFrameCorner));
    write("996.bmp", bmp(screen::kAnchorBar3));
    write("186.bmp", "BM");  // damaged: refused, kept as it is
    write("notes.txt", "mine");
    write("glyphs.txt", screen::FormatGlyphFile(std::vector<screen::GlyphSetEntries>{
                            BuiltInSet(recog::kTokenGlyphSet, -1, -7),
                            BuiltInSet(recog::kRankGlyphSet), BuiltInSet(recog::kBetGlyphSet)}));
}

// A save teaches what its set holds; every picture and glyph set it does not hold stays as the
// folder had it, so one late capture never wipes a complete calibration.
TEST_F(CalibrationFolderTest, ASaveKeepsEveryPictureAndFontItDoesNotTeach) {
    WriteEarlierCalibration(folder_);
    const std::map<std::string, std::string> before = FolderBytes(folder_);
    screen::CalibrationSet set;
    set.templates.emplace(screen::kHeldMarker, AlteredTemplate(screen::kHeldMarker));
    std::string error;
    ASSERT_TRUE(screen::SaveCalibration(folder_, set, error)) << error;

    const std::map<std::string, std::string> after = FolderBytes(folder_);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(after.at(name), bytes) << name;
    }
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    EXPECT_EQ(load.templateIds, (std::vector<int>{screen::kTableCorner, screen::kHeldMarker,
                                                  screen::kTableFrameCorner, screen::kAnchorBar3}));
    EXPECT_EQ(load.glyphSetIds.size(), 3u);
    EXPECT_EQ(ReadOne(), "7");
}

// --- all or nothing ----------------------------------------------------------------------------

struct FailedStep {
    const char* name;
    /// Plants what makes one step fail part way, after earlier steps have changed files.
    void (*plant)(const fs::path& folder);
    bool (*run)(const fs::path& folder, std::string& error);
    const char* errorPart;
};

bool SaveThreeThings(const fs::path& folder, std::string& error) {
    screen::CalibrationSet set;
    set.templates.emplace(screen::kTableCorner, AlteredTemplate(screen::kTableCorner));
    set.templates.emplace(screen::kTableDisc, AlteredTemplate(screen::kTableDisc));
    set.glyphSets.push_back(BuiltInSet(recog::kBetGlyphSet, -1, -2));
    return screen::SaveCalibration(folder, set, error);
}

bool Reset(const fs::path& folder, std::string& error) {
    int removed = 0;
    return screen::RemoveCalibration(folder, removed, error);
}

const FailedStep kFailedSteps[] = {
    // The glyph file is written last, after the pictures: a folder holds its name.
    {"save-glyph-file-unwritable",
     [](const fs::path& folder) {
         fs::remove(folder / "glyphs.txt");
         fs::create_directories(folder / "glyphs.txt" / "inside");
     },
     SaveThreeThings, "glyphs.txt"},
    // A folder where a picture of the calibration would be cannot be removed.
    {"reset-picture-not-removable",
     [](const fs::path& folder) { fs::create_directories(folder / "998.bmp" / "inside"); }, Reset,
     "998.bmp"},
};

/// A step hook that fails the second change of a calibration file in the folder itself
/// (copies into previous/ pass), as a full disk or a read-only file would.
int g_changes = 0;
bool FailSecondChange(const fs::path& file) {
    if (file.parent_path().filename() == screen::kPreviousFolderName ||
        file.parent_path().filename() == "previous.new") {
        return true;
    }
    return ++g_changes != 2;
}

bool SaveFailingPartWay(const fs::path& folder, std::string& error) {
    const auto previous = screen::testing::SetFileStepCall(FailSecondChange);
    const bool saved = SaveThreeThings(folder, error);
    screen::testing::SetFileStepCall(previous);
    return saved;
}

bool ResetFailingPartWay(const fs::path& folder, std::string& error) {
    const auto previous = screen::testing::SetFileStepCall(FailSecondChange);
    const bool reset = Reset(folder, error);
    screen::testing::SetFileStepCall(previous);
    return reset;
}

bool RestoreFailingPartWay(const fs::path& folder, std::string& error) {
    const auto previous = screen::testing::SetFileStepCall(FailSecondChange);
    int restored = 0;
    const bool done = screen::RestorePreviousCalibration(folder, restored, error);
    screen::testing::SetFileStepCall(previous);
    return done;
}

const FailedStep kFailedPartWay[] = {
    {"save-second-write-fails", [](const fs::path&) {}, SaveFailingPartWay, "refused"},
    {"reset-second-removal-fails", [](const fs::path&) {}, ResetFailingPartWay, "refused"},
    // The previous calibration has other pictures and no glyph file: writes and a removal.
    {"restore-second-step-fails",
     [](const fs::path& folder) {
         fs::create_directories(folder / "previous");
         const std::vector<std::uint8_t> bytes = BmpBytes(*screen::BuiltInTemplate(157));
         std::ofstream(folder / "previous" / "157.bmp", std::ios::binary)
             << std::string(bytes.begin(), bytes.end());
         std::ofstream(folder / "previous" / "notes.txt") << "not restored";
     },
     RestoreFailingPartWay, "refused"},
    {"restore-without-previous", [](const fs::path&) {}, RestoreFailingPartWay,
     "no previous calibration"},
};

void PrintTo(const FailedStep& step, std::ostream* out) { *out << step.name; }

class FailedStepTest : public CalibrationFolderTest,
                       public testing::WithParamInterface<FailedStep> {};

TEST_P(FailedStepTest, FailsTheWholeChangeAndLeavesTheFolderAsItWas) {
    WriteEarlierCalibration(folder_);
    GetParam().plant(folder_);
    const std::map<std::string, std::string> before = FolderBytes(folder_);
    const std::map<std::string, std::string> previous = fs::exists(folder_ / "previous")
                                                            ? FolderBytes(folder_ / "previous")
                                                            : std::map<std::string, std::string>();
    g_changes = 0;
    std::string error;
    EXPECT_FALSE(GetParam().run(folder_, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(FolderBytes(folder_), before);
    const std::map<std::string, std::string> previousAfter =
        fs::exists(folder_ / "previous") ? FolderBytes(folder_ / "previous")
                                         : std::map<std::string, std::string>();
    EXPECT_EQ(previousAfter, previous);
    EXPECT_FALSE(fs::exists(folder_ / "previous.new"));
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedStepTest, testing::ValuesIn(kFailedSteps),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
INSTANTIATE_TEST_SUITE_P(PartWay, FailedStepTest, testing::ValuesIn(kFailedPartWay),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- previous/ and restore ---------------------------------------------------------------------

// Each change keeps the files it replaces in previous/ (one generation); a restore puts them
// back byte for byte and keeps the ones it replaces, so restoring twice undoes the restore.
TEST_F(CalibrationFolderTest, RestoreBringsBackTheFolderAsItWasBeforeTheLastChange) {
    WriteEarlierCalibration(folder_);
    const std::map<std::string, std::string> earlier = FolderBytes(folder_);
    EXPECT_FALSE(screen::HasPreviousCalibration(folder_));

    screen::CalibrationSet set;
    set.templates.emplace(screen::kTableCorner, *screen::BuiltInTemplate(screen::kTableCorner));
    set.glyphSets.push_back(BuiltInSet(recog::kTokenGlyphSet));
    std::string error;
    ASSERT_TRUE(screen::SaveCalibration(folder_, set, error)) << error;
    const std::map<std::string, std::string> saved = FolderBytes(folder_);
    ASSERT_NE(saved, earlier);
    EXPECT_TRUE(screen::HasPreviousCalibration(folder_));

    int restored = 0;
    ASSERT_TRUE(screen::RestorePreviousCalibration(folder_, restored, error)) << error;
    EXPECT_EQ(restored, 5);  // four pictures (one damaged) and the glyph file
    EXPECT_EQ(FolderBytes(folder_), earlier);
    EXPECT_EQ(screen::LoadCalibration(folder_).templateIds.size(), 3u);
    EXPECT_EQ(ReadOne(), "7");

    ASSERT_TRUE(screen::RestorePreviousCalibration(folder_, restored, error)) << error;
    EXPECT_EQ(FolderBytes(folder_), saved);

    // A reset is a change too: restoring after it brings the calibration back.
    int removed = 0;
    ASSERT_TRUE(screen::RemoveCalibration(folder_, removed, error)) << error;
    EXPECT_EQ(FolderBytes(folder_), (std::map<std::string, std::string>{{"notes.txt", "mine"}}));
    ASSERT_TRUE(screen::RestorePreviousCalibration(folder_, restored, error)) << error;
    EXPECT_EQ(FolderBytes(folder_), saved);
}

// A read with other pictures installs them for its scope only: what was in force is in force
// again however the scope is left, by an exception too.
TEST_F(CalibrationFolderTest, AScopedCalibrationPutsBackWhatWasInForceOnEveryWayOut) {
    screen::CalibrationSet user;
    user.templates.emplace(screen::kTableCorner, AlteredTemplate(screen::kTableCorner));
    user.glyphSets.push_back(BuiltInSet(recog::kTokenGlyphSet, -1, -7));
    screen::InstallCalibration(user);
    screen::CalibrationSet other;
    other.templates.emplace(screen::kTableDisc, AlteredTemplate(screen::kTableDisc));
    const auto inForce = [this] {
        return ReadOne() == "7" &&
               screen::LoadTemplate(screen::kTableCorner) !=
                   screen::BuiltInTemplate(screen::kTableCorner) &&
               screen::LoadTemplate(screen::kTableDisc) ==
                   screen::BuiltInTemplate(screen::kTableDisc);
    };
    ASSERT_TRUE(inForce());
    {
        const screen::ScopedCalibration reading(other);
        EXPECT_EQ(ReadOne(), "1");
        EXPECT_NE(screen::LoadTemplate(screen::kTableDisc),
                  screen::BuiltInTemplate(screen::kTableDisc));
    }
    EXPECT_TRUE(inForce());
    try {
        const screen::ScopedCalibration reading(other);
        throw std::runtime_error("the read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(inForce());
}

// The glyphs a save teaches are tried first and replace glyphs of the same shape; every other
// glyph of the earlier set stays, under the stricter tolerances.
TEST(MergeCalibration, KeepsEveryEarlierGlyphBehindTheNewOnes) {
    const screen::GlyphSetEntries earlier = {recog::kBetGlyphSet,
                                             2,
                                             1,
                                             3,
                                             0,
                                             3,
                                             0,
                                             -1,  // "1"
                                             2,
                                             1,
                                             0,
                                             2,
                                             1,
                                             0,
                                             -2,  // "2"
                                             recog::kSectionEnd};
    const screen::GlyphSetEntries taught = {recog::kBetGlyphSet,
                                            0,
                                            0,
                                            2,
                                            1,
                                            0,
                                            2,
                                            1,
                                            0,
                                            -3,  // the shape of "2" is a "3"
                                            1,
                                            2,
                                            0,
                                            -2,  // "2" drawn anew
                                            recog::kSectionEnd};
    screen::CalibrationSet base;
    base.templates.emplace(screen::kTableCorner, AlteredTemplate(screen::kTableCorner));
    base.templates.emplace(screen::kTableDisc, AlteredTemplate(screen::kTableDisc));
    base.glyphSets = {earlier, BuiltInSet(recog::kTokenGlyphSet)};
    screen::CalibrationSet learnt;
    learnt.templates.emplace(screen::kTableCorner, *screen::BuiltInTemplate(screen::kTableCorner));
    learnt.glyphSets = {taught};

    const screen::CalibrationSet merged = screen::MergeCalibration(base, learnt);
    ASSERT_EQ(merged.templates.size(), 2u);
    EXPECT_EQ(merged.templates.at(screen::kTableCorner).PixelColor(0, 0),
              screen::BuiltInTemplate(screen::kTableCorner)->PixelColor(0, 0));
    EXPECT_EQ(merged.templates.at(screen::kTableDisc).PixelColor(0, 0),
              AlteredTemplate(screen::kTableDisc).PixelColor(0, 0));
    ASSERT_EQ(merged.glyphSets.size(), 2u);
    EXPECT_EQ(merged.glyphSets[0], BuiltInSet(recog::kTokenGlyphSet));
    EXPECT_EQ(merged.glyphSets[1],
              (screen::GlyphSetEntries{
                  recog::kBetGlyphSet, 0, 0, 2, 1, 0, 2, 1, 0, -3, 1, 2, 0, -2, 3, 0, 3, 0, -1,
                  recog::kSectionEnd}));
    // Merged again with the same, nothing changes.
    const screen::CalibrationSet again = screen::MergeCalibration(merged, learnt);
    EXPECT_EQ(again.glyphSets, merged.glyphSets);
}

}  // namespace
