// zindle-tool read: the screen reader from the command line, and what it does with files that
// are not a game window's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "screen/image/CxImage.h"

namespace {

namespace fs = std::filesystem;

class ReadCommandTest : public ::testing::Test {
protected:
    fs::path folder;
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zindle-read-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    int Run(std::vector<std::string> args) { return tool::RunRead(args, out, err); }

    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::string WriteBmp(const std::string& name, int width, int height) {
        screen::CxImage image;
        EXPECT_NE(image.Create(width, height, 24, 1), nullptr);
        const fs::path path = folder / name;
        EXPECT_TRUE(image.Save(path.string(), 1));
        return path.string();
    }
};

TEST_F(ReadCommandTest, ReadsAFixtureFrame) {
    ASSERT_EQ(Run({std::string(ZINDLE_FIXTURE_DIR) + "/draw-0.png"}), 0) << err.str();
    EXPECT_NE(out.str().find("state=.................X.....\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("cards=2S* 3H 4C* 5D 6S\n"), std::string::npos) << out.str();
}

TEST_F(ReadCommandTest, PictureWithoutTheGameReadsNothing) {
    ASSERT_EQ(Run({WriteBmp("empty.bmp", 800, 600)}), 0) << err.str();
    EXPECT_NE(out.str().find("anchor=0,0\n"), std::string::npos);
    EXPECT_NE(out.str().find("state=.......................\n"), std::string::npos);
}

struct BadFile {
    const char* name;
    const char* fileName;
    std::string bytes;  // empty with `size` set: a BMP of that size
    int width = 0;
    int height = 0;
};

class ReadBadInputTest : public ReadCommandTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ReadBadInputTest, ExitsTwoWithAMessageNamingTheFile) {
    const BadFile& bad = GetParam();
    std::string path;
    if (std::string(bad.name) == "Missing") {
        path = (folder / "nothing-here.png").string();
    } else if (bad.width > 0) {
        path = WriteBmp(bad.fileName, bad.width, bad.height);
    } else {
        path = WriteBytes(bad.fileName, bad.bytes);
    }
    EXPECT_EQ(Run({path}), 2);
    const std::string message = err.str();
    EXPECT_NE(message.find(bad.fileName), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(out.str().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBadInputTest,
    ::testing::Values(
        BadFile{"Missing", "nothing-here.png", ""},
        BadFile{"ZeroSized", "zero.png", ""},
        BadFile{"ZeroSizedBmp", "zero.bmp", ""},
        BadFile{"TruncatedPng", "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        BadFile{"TruncatedBmp", "cut.bmp", std::string("BM\x36\0\0\0", 6)},
        BadFile{"OtherFormat", "photo.gif", "GIF89a......"},
        BadFile{"OnePixel", "dot.bmp", "", 1, 1},
        BadFile{"SmallerThanAGameWindow", "small.bmp", "", 450, 401}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadCommandTest, HugeDimensionsAreRefusedBeforeAllocating) {
    // A BMP header that claims 20000 x 20000 pixels with no pixel data behind it.
    std::string header(54, '\0');
    auto put32 = [&header](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    header[26] = 1;
    header[28] = 24;
    EXPECT_EQ(Run({WriteBytes("huge.bmp", header)}), 2);
    EXPECT_NE(err.str().find("huge.bmp"), std::string::npos);
}

TEST_F(ReadCommandTest, ArgumentErrors) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"a.png", "b.png"}), 2);
    EXPECT_EQ(Run({"a.png", "--after"}), 2);
    EXPECT_EQ(Run({"--frobnicate"}), 2);
    std::ostringstream help;
    EXPECT_EQ(tool::RunRead(std::vector<std::string>{"--help"}, help, err), 0);
    EXPECT_NE(help.str().find("usage: zindle-tool read"), std::string::npos);
}

}  // namespace
