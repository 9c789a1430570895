// zindle-tool read: the screen reader from the command line, and what it does with files that
// are not a game window's picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "platform/sim/Pixels.h"
#include "image/CxImage.h"
#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;

/// A 54-byte BMP file and info header with the given fields and no palette or pixels behind it.
std::string BmpHeader(std::int32_t width, std::int32_t height, int bits,
                      std::uint32_t infoSize = 40) {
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
    put32(14, infoSize);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = static_cast<char>(bits);
    return header;
}

class ReadCommandTest : public ::testing::Test {
protected:
    fs::path folder;
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        folder =
            fs::temp_directory_path() /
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
    ASSERT_EQ(Run({zindle::test::FixtureDir() + "/draw-0.png"}), 0) << err.str();
    EXPECT_NE(out.str().find("state=.................X.....\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("cards=2S* 3H 4C* 5D 6S\n"), std::string::npos) << out.str();
}

TEST_F(ReadCommandTest, PictureWithoutTheGameReadsNothing) {
    ASSERT_EQ(Run({WriteBmp("empty.bmp", 800, 600)}), 0) << err.str();
    EXPECT_NE(out.str().find("anchor=0,0\n"), std::string::npos);
    EXPECT_NE(out.str().find("state=.......................\n"), std::string::npos);
}

TEST_F(ReadCommandTest, AHostileCalibrationFileIsNamedAndTheBuiltInsStillRead) {
    const fs::path calibration = folder / "calibration";
    fs::create_directories(calibration);
    std::ofstream(calibration / "157.bmp", std::ios::binary) << BmpHeader(30000, 30000, 24);
    std::ofstream(calibration / "glyphs.txt") << "2004, 2, 1, 3, 0, -3, 2000\n";
    ASSERT_EQ(Run({zindle::test::FixtureDir() + "/draw-0.png", "--calibration",
                   calibration.string()}),
              0);
    EXPECT_NE(out.str().find("cards=2S* 3H 4C* 5D 6S\n"), std::string::npos) << out.str();
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2) << message;
    EXPECT_NE(message.find("157.bmp: is 30000 x 30000 pixels"), std::string::npos) << message;
    EXPECT_NE(message.find("glyphs.txt: line 1: set id 2004"), std::string::npos) << message;
}

TEST_F(ReadCommandTest, AMissingCalibrationFolderIsBadInput) {
    EXPECT_EQ(Run({zindle::test::FixtureDir() + "/draw-0.png", "--calibration",
                   (folder / "none").string()}),
              2);
    EXPECT_NE(err.str().find("no calibration folder"), std::string::npos) << err.str();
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
        BadFile{"Missing", "nothing-here.png", ""}, BadFile{"ZeroSized", "zero.png", ""},
        BadFile{"ZeroSizedBmp", "zero.bmp", ""},
        BadFile{"TruncatedPng", "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        BadFile{"TruncatedBmp", "cut.bmp", std::string("BM\x36\0\0\0", 6)},
        BadFile{"OtherFormat", "photo.gif", "GIF89a......"},
        BadFile{"OnePixel", "dot.bmp", "", 1, 1},
        BadFile{"HugeDimensions", "huge.bmp", BmpHeader(20000, 20000, 24)},
        BadFile{"HugeInfoHeader", "info.bmp", BmpHeader(800, 600, 24, 0xfffffff0u)},
        BadFile{"ShortInfoHeader", "core.bmp", BmpHeader(800, 600, 24, 12)},
        BadFile{"ZeroWidth", "narrow.bmp", BmpHeader(0, 600, 24)},
        BadFile{"ZeroHeight", "flat.bmp", BmpHeader(800, 0, 8)},
        BadFile{"LowestNegativeHeight", "minus.bmp", BmpHeader(800, INT32_MIN, 24)},
        BadFile{"TopDownWithoutRows", "topdown.bmp", BmpHeader(800, -600, 24)},
        BadFile{"OneBitWithoutPalette", "mono.bmp", BmpHeader(800, 600, 1)},
        BadFile{"FourBitWithoutRows", "nibble.bmp", BmpHeader(800, 600, 4) + std::string(64, 'p')},
        BadFile{"EightBitWithoutRows", "byte.bmp", BmpHeader(800, 600, 8) + std::string(1024, 'p')},
        BadFile{"SixteenBit", "rgb16.bmp", BmpHeader(800, 600, 16) + std::string(960000, 'p')},
        BadFile{"SmallerThanAGameWindow", "small.bmp", "", 450, 401}),
    [](const auto& info) { return std::string(info.param.name); });

// Screenshots saved by other programs may be indexed. A window-sized picture of every depth the
// image container reads must reach the desktop as the same colours, row for row.
class ReadDepthTest : public ReadCommandTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReadDepthTest, WindowSizedBmpReachesTheDesktopWithItsColours) {
    constexpr int kWidth = 801;
    constexpr int kHeight = 601;
    const int bits = GetParam();
    screen::CxImage image;
    ASSERT_NE(image.Create(kWidth, kHeight, bits, 1), nullptr);
    for (int i = 0; i < image.PaletteSize(); ++i) {
        const auto level = static_cast<std::uint8_t>(255 - i * 255 / (image.PaletteSize() - 1));
        image.SetPaletteColor(i, {level, static_cast<std::uint8_t>(i), 200, 0});
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto red = static_cast<std::uint32_t>(x * 7 % 256);
            const auto green = static_cast<std::uint32_t>(y * 3 % 256);
            image.SetPixel(x, y, red | green << 8 | static_cast<std::uint32_t>(x ^ y) % 256 << 16);
        }
    }
    const fs::path path = folder / ("depth-" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(image.Save(path.string(), 1));

    platform::Image24 picture;
    std::string error;
    ASSERT_TRUE(tool::LoadPicture(path.string(), picture, error)) << error;
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    ASSERT_GE(picture.stride, kWidth * 3);
    ASSERT_GE(picture.bits.size(), static_cast<std::size_t>(picture.stride) * kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The container counts stored rows from the bottom; the desktop from the top.
            const screen::RgbQuad want = image.PixelColor(x, kHeight - 1 - y);
            const sim::Rgb got = sim::PixelAt(picture, x, y);
            wrong += got.red != want.red || got.green != want.green || got.blue != want.blue;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Run({path.string()}), 0) << err.str();
    EXPECT_NE(out.str().find("anchor=0,0\n"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Depths, ReadDepthTest, ::testing::Values(1, 4, 8, 24),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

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
