// zindle-tool calibrate: learning pictures and fonts from screenshots with truth files, the
// check that the result reads its own screenshots back, and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "screen/CalibrationFiles.h"
#include "image/Capture.h"
#include "image/CxImage.h"
#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAlt = zindle::test::AltFixtureDir();
const fs::path kDefault = zindle::test::FixtureDir();
const char* const kShots[] = {"cal-1-button", "cal-2-pick",   "cal-3-bet",    "cal-4-draw",
                              "cal-5-draw",   "cal-6-prompt", "cal-7-prompt", "cal-8-bet",
                              "cal-9-draw",   "cal-10-draw",  "cal-11-draw"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CalibrateCommandTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("zindle-calibrate-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        screen::ResetCalibration();
        fs::remove_all(folder_);
    }

    std::vector<std::string> ShotArgs(const fs::path& dir, std::vector<std::string> names) {
        std::vector<std::string> args;
        for (const std::string& name : names) {
            args.push_back((dir / (name + ".png")).string());
            args.push_back((dir / (name + ".json")).string());
        }
        return args;
    }

    int Calibrate(const fs::path& outDir, const std::vector<std::string>& shotArgs) {
        std::vector<std::string> args = {outDir.string()};
        args.insert(args.end(), shotArgs.begin(), shotArgs.end());
        return tool::RunCalibrate(args, out_, err_);
    }

    std::string Read(const fs::path& frame, const fs::path& calibration = {}) {
        std::vector<std::string> args = {frame.string()};
        if (!calibration.empty()) {
            args.insert(args.end(), {"--calibration", calibration.string()});
        }
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(tool::RunRead(args, out, err), 0) << err.str();
        return out.str();
    }

    fs::path folder_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(CalibrateCommandTest, AltArtIsReadOnlyAfterCalibration) {
    const fs::path draw = kAlt / "cal-5-draw.png";
    EXPECT_NE(Read(draw).find("anchor=0,0\n"), std::string::npos);

    const fs::path calibration = folder_ / "calibration";
    std::vector<std::string> names(std::begin(kShots), std::end(kShots));
    ASSERT_EQ(Calibrate(calibration, ShotArgs(kAlt, names)), 0) << err_.str();
    EXPECT_NE(out_.str().find("saved 27 pictures and 3 glyph sets"), std::string::npos)
        << out_.str();
    EXPECT_EQ(out_.str().find("not shown"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("cal-3-bet.png: anchor 500,600 (found by its colours)"),
              std::string::npos)
        << out_.str();

    const std::string read = Read(draw, calibration);
    EXPECT_NE(read.find("state=.................X.....\n"), std::string::npos) << read;
    EXPECT_NE(read.find("anchor=560,700\n"), std::string::npos) << read;
    EXPECT_NE(read.find("cards=KH 5S* 4C 10D 9H\n"), std::string::npos) << read;
    EXPECT_NE(read.find("tokens=9000\n"), std::string::npos) << read;
    EXPECT_NE(read.find("bet=1\n"), std::string::npos) << read;
}

// The offsets the pictures are cut at are the reader's: calibrating on the default art gives
// back the built-in templates pixel for pixel.
TEST_F(CalibrateCommandTest, DefaultArtGivesBackTheBuiltInTemplates) {
    const fs::path calibration = folder_ / "calibration";
    ASSERT_EQ(Calibrate(calibration,
                        ShotArgs(kDefault, {"bet-157-tl", "draw-1", "pick-one", "prompt1-cards",
                                            "prompt2-cards", "button-tl", "draw-wild-w",
                                            "bet-996-border-x", "bet-997-br", "bet-998-bl"})),
              0)
        << err_.str();
    int compared = 0;
    for (int id : screen::CalibrationTemplateIds()) {
        const fs::path file = calibration / (std::to_string(id) + ".bmp");
        if (!fs::exists(file)) {
            continue;
        }
        screen::CxImage cut;
        ASSERT_TRUE(cut.Load(file.string())) << file;
        const screen::CxImage* builtIn = screen::BuiltInTemplate(id);
        ASSERT_EQ(cut.Width(), builtIn->Width()) << id;
        ASSERT_EQ(cut.Height(), builtIn->Height()) << id;
        for (int y = 0; y < cut.Height(); ++y) {
            for (int x = 0; x < cut.Width(); ++x) {
                ASSERT_EQ(cut.PixelColor(x, y), builtIn->PixelColor(x, y))
                    << "template " << id << " at " << x << "," << y;
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 20) << out_.str();
}

TEST_F(CalibrateCommandTest, ATruthTheCalibrationCannotReadBackSavesNothing) {
    // The pick screenshot's truth says one more token than it shows: the 8 is learnt as a 9,
    // and the screenshot then reads 12345679 where its reader truth says 12345678.
    std::string truth = ReadFile(kAlt / "cal-2-pick.json");
    const std::string shown = "\"tokens\":12345678";
    ASSERT_NE(truth.find(shown), std::string::npos);
    truth.replace(truth.find(shown), shown.size(), "\"tokens\":12345679");
    std::ofstream(folder_ / "cal-2-pick.json") << truth;
    fs::copy_file(kAlt / "cal-2-pick.png", folder_ / "cal-2-pick.png");

    const fs::path calibration = folder_ / "calibration";
    std::vector<std::string> args = ShotArgs(folder_, {"cal-2-pick"});
    const auto others = ShotArgs(kAlt, {"cal-1-button", "cal-3-bet", "cal-4-draw"});
    args.insert(args.end(), others.begin(), others.end());
    EXPECT_EQ(Calibrate(calibration, args), 1);
    EXPECT_NE(err_.str().find("cal-2-pick.png: tokens=12345679, the truth says 12345678"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("nothing saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(calibration));
}

struct RefusedTruth {
    const char* name;
    const char* from;  // text in cal-3-bet.json to replace
    const char* to;
    int exitCode;
    const char* message;
};

const RefusedTruth kRefusedTruths[] = {
    {"anchor-elsewhere", "\"anchor\":[500,600]", "\"anchor\":[501,600]", 1,
     "anchor: the colours put it at 500,600, the truth at 501,600"},
    {"glyph-count", "\"tokens\":12345678", "\"tokens\":1234567", 1,
     "tokens: 8 glyphs cut for \"1234567\""},
    {"not-json", "{", "[[", 2, "offset"},
    {"no-state", "\"state\"", "\"status\"", 2, "state: missing"},
    {"bad-screen", "\"screen\":\"table\"", "\"screen\":\"lobby\"", 2, "state.screen"},
};

class RefusedTruthTest : public CalibrateCommandTest,
                         public testing::WithParamInterface<RefusedTruth> {};

TEST_P(RefusedTruthTest, SaysWhyAndSavesNothing) {
    const RefusedTruth& refused = GetParam();
    std::string truth = ReadFile(kAlt / "cal-3-bet.json");
    ASSERT_NE(truth.find(refused.from), std::string::npos);
    truth.replace(truth.find(refused.from), std::string(refused.from).size(), refused.to);
    std::ofstream(folder_ / "cal-3-bet.json") << truth;
    fs::copy_file(kAlt / "cal-3-bet.png", folder_ / "cal-3-bet.png");
    const fs::path calibration = folder_ / "calibration";
    EXPECT_EQ(Calibrate(calibration, ShotArgs(folder_, {"cal-3-bet"})), refused.exitCode);
    EXPECT_NE(err_.str().find(refused.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(calibration));
}

INSTANTIATE_TEST_SUITE_P(Truths, RefusedTruthTest, testing::ValuesIn(kRefusedTruths),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The dump mode: a calibration with the pictures but without the fonts finds the table and
// reads no bet; the glyph the dump wrote, added as a '2', makes it read the bet.
TEST_F(CalibrateCommandTest, ADumpedGlyphAddedToTheCalibrationIsRead) {
    const fs::path calibration = folder_ / "calibration";
    std::vector<std::string> names(std::begin(kShots), std::end(kShots));
    ASSERT_EQ(Calibrate(calibration, ShotArgs(kAlt, names)), 0) << err_.str();
    fs::remove(calibration / "glyphs.txt");

    const fs::path frame = kAlt / "cal-3-bet.png";
    const fs::path dump = folder_ / "unknown";
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> readArgs = {
        frame.string(), "--calibration", calibration.string(), "--dump-glyphs", dump.string()};
    ASSERT_EQ(tool::RunRead(readArgs, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("anchor=500,600\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("bet=0\n"), std::string::npos) << out.str();
    // The five ranks first, then the bet's glyph, then the token count's.
    ASSERT_TRUE(fs::exists(dump / "new_lett_6.bmp"));
    const std::string log = ReadFile(dump / "debug.log");
    EXPECT_NE(log.find("return 'new lett 6' ; ,"), std::string::npos) << log;
    EXPECT_NE(log.find(",0,-1\n"), std::string::npos) << log;

    const std::vector<std::string> addArgs = {"glyph", calibration.string(), "2003", "2",
                                              (dump / "new_lett_6.bmp").string()};
    std::ostringstream added;
    ASSERT_EQ(tool::RunCalibration(addArgs, added, err), 0) << err.str();
    // The same glyph again is refused: the set reads it already.
    std::ostringstream again;
    std::ostringstream againErr;
    EXPECT_EQ(tool::RunCalibration(addArgs, again, againErr), 2);
    EXPECT_NE(againErr.str().find("already reads this glyph as '2'"), std::string::npos)
        << againErr.str();

    const std::string read = Read(frame, calibration);
    EXPECT_NE(read.find("bet=2\n"), std::string::npos) << read;
}

/// A glyph picture in the bet font's colour that no built-in set reads: a hollow square.
fs::path WriteSquareGlyph(const fs::path& file) {
    screen::CxImage glyph;
    glyph.Create(9, 9, 24, 0);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool edge = x == 0 || y == 0 || x == 8 || y == 8;
            glyph.SetPixel(x, y,
                           edge ? screen::MakeColour(253, 232, 0) : screen::MakeColour(0, 0, 0));
        }
    }
    EXPECT_TRUE(screen::SaveBitmapFile(glyph, file.string()));
    return file;
}

struct ExistingGlyphFile {
    const char* name;
    /// Puts something at the glyph file's name; nothing for a folder without one.
    void (*plant)(const fs::path& glyphFile);
    int exitCode;
};

const ExistingGlyphFile kExistingGlyphFiles[] = {
    {"missing", [](const fs::path&) {}, 0},
    {"too-large",
     [](const fs::path& file) {
         std::ofstream(file, std::ios::binary) << std::string(screen::kMaxGlyphFileBytes + 1, ' ');
     },
     1},
#ifndef _WIN32  // no named pipes in the file system on Windows
    {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, 1},
#endif
    {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, 1},
};

void PrintTo(const ExistingGlyphFile& existing, std::ostream* out) { *out << existing.name; }

class ExistingGlyphFileTest : public CalibrateCommandTest,
                              public testing::WithParamInterface<ExistingGlyphFile> {};

// A glyph is added to what the glyph file holds; a file that cannot be read is never replaced
// by the built-ins plus one glyph.
TEST_P(ExistingGlyphFileTest, AGlyphIsAddedOnlyToAFileThatCouldBeRead) {
    const fs::path calibration = folder_ / "calibration";
    fs::create_directories(calibration);
    const fs::path glyphFile = calibration / "glyphs.txt";
    GetParam().plant(glyphFile);
    const bool existed = fs::exists(fs::symlink_status(glyphFile));
    const auto type = fs::symlink_status(glyphFile).type();
    const auto size = existed && fs::is_regular_file(glyphFile) ? fs::file_size(glyphFile) : 0;

    const std::vector<std::string> args = {"glyph", calibration.string(), "2003", "7",
                                           WriteSquareGlyph(folder_ / "square.bmp").string()};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(tool::RunCalibration(args, out, err), GetParam().exitCode) << err.str();
    if (GetParam().exitCode == 0) {
        std::vector<screen::GlyphSetEntries> sets;
        std::string error;
        ASSERT_TRUE(screen::ParseGlyphFile(ReadFile(glyphFile), sets, error)) << error;
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].front(), 2003);
        return;
    }
    EXPECT_NE(err.str().find("glyphs.txt"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("cannot be read"), std::string::npos) << err.str();
    EXPECT_EQ(fs::symlink_status(glyphFile).type(), type);
    if (type == fs::file_type::regular) {
        EXPECT_EQ(fs::file_size(glyphFile), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ExistingGlyphFileTest, testing::ValuesIn(kExistingGlyphFiles),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(CalibrateCommandTest, CheckListsWhatIsInForceAndResetRemovesOnlyCalibrationFiles) {
    const fs::path calibration = folder_ / "calibration";
    std::vector<std::string> names(std::begin(kShots), std::end(kShots));
    ASSERT_EQ(Calibrate(calibration, ShotArgs(kAlt, names)), 0) << err_.str();
    std::ofstream(calibration / "186.bmp", std::ios::binary) << "BM";  // damaged
    std::ofstream(calibration / "notes.txt") << "mine";

    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> check = {"check", calibration.string()};
    EXPECT_EQ(tool::RunCalibration(check, out, err), 1);
    EXPECT_NE(out.str().find("template=157\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("template=186\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("glyphset=2002\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("186.bmp: is not a BMP file"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("summary=Calibration: 26 pictures, 3 fonts; 1 file refused"),
              std::string::npos)
        << out.str();
    // Checking leaves the built-ins in force for whatever runs next.
    EXPECT_EQ(screen::LoadTemplate(157), screen::BuiltInTemplate(157));

    std::ostringstream reset;
    const std::vector<std::string> resetArgs = {"reset", calibration.string()};
    EXPECT_EQ(tool::RunCalibration(resetArgs, reset, err), 0) << err.str();
    EXPECT_NE(reset.str().find("removed 28 calibration files"), std::string::npos) << reset.str();
    EXPECT_TRUE(fs::exists(calibration / "notes.txt"));
    EXPECT_FALSE(fs::exists(calibration / "157.bmp"));
    EXPECT_NE(Read(kAlt / "cal-5-draw.png", calibration).find("anchor=0,0\n"), std::string::npos);
}

/// The regular files directly in `dir` with their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadFile(entry.path());
        }
    }
    return files;
}

// One more screenshot calibrated into a complete folder teaches what it shows and keeps the
// rest; restore puts the folder back byte for byte.
TEST_F(CalibrateCommandTest, OneMoreScreenshotKeepsTheFolderAndRestorePutsItBack) {
    const fs::path calibration = folder_ / "calibration";
    std::vector<std::string> names(std::begin(kShots), std::end(kShots));
    ASSERT_EQ(Calibrate(calibration, ShotArgs(kAlt, names)), 0) << err_.str();
    const std::map<std::string, std::string> full = FolderBytes(calibration);
    ASSERT_EQ(full.size(), 28u);

    ASSERT_EQ(Calibrate(calibration, ShotArgs(kAlt, {"cal-11-draw"})), 0) << err_.str();
    std::ostringstream check;
    std::ostringstream err;
    const std::vector<std::string> checkArgs = {"check", calibration.string()};
    EXPECT_EQ(tool::RunCalibration(checkArgs, check, err), 0) << check.str();
    EXPECT_NE(check.str().find("summary=Calibration: 27 pictures, 3 fonts\n"), std::string::npos)
        << check.str();
    EXPECT_NE(Read(kAlt / "cal-5-draw.png", calibration).find("cards=KH 5S* 4C 10D 9H\n"),
              std::string::npos);

    std::ostringstream restored;
    const std::vector<std::string> restoreArgs = {"restore", calibration.string()};
    EXPECT_EQ(tool::RunCalibration(restoreArgs, restored, err), 0) << err.str();
    EXPECT_NE(restored.str().find("restored 28 calibration files"), std::string::npos)
        << restored.str();
    EXPECT_EQ(FolderBytes(calibration), full);
}

TEST_F(CalibrateCommandTest, RestoreWithoutAPreviousCalibrationChangesNothing) {
    const fs::path calibration = folder_ / "calibration";
    fs::create_directories(calibration);
    std::ofstream(calibration / "glyphs.txt") << "# mine";
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"restore", calibration.string()};
    EXPECT_EQ(tool::RunCalibration(args, out, err), 1);
    EXPECT_NE(err.str().find("no previous calibration"), std::string::npos) << err.str();
    EXPECT_EQ(ReadFile(calibration / "glyphs.txt"), "# mine");
}

TEST_F(CalibrateCommandTest, MoreThanTwelveScreenshotsAreBadInput) {
    std::vector<std::string> names(13, "cal-3-bet");
    EXPECT_EQ(Calibrate(folder_ / "calibration", ShotArgs(kAlt, names)), 2);
    EXPECT_NE(err_.str().find("at most 12 screenshots"), std::string::npos);
}

}  // namespace
