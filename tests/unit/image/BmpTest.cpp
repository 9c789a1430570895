#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Pictures.h"
#include "image/Capture.h"
#include "image/CxIOFile.h"
#include "image/CxImage.h"

namespace {

using screen::CxImage;
using screen::MakeColour;

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint32_t Le16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zindle-bmp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

using BmpWrite = TempDir;

TEST_F(BmpWrite, ThreeByTwoImageGivesExactBytes) {
    CxImage image;
    ASSERT_NE(image.Create(3, 2, 32, 0), nullptr);
    EXPECT_EQ(image.Stride(), 12);
    EXPECT_EQ(image.Header().sizeImage, 24u);
    // Top row: red, green, blue; bottom row: white, black, grey.
    const screen::Colour top[] = {MakeColour(255, 0, 0), MakeColour(0, 255, 0),
                                  MakeColour(0, 0, 255)};
    const screen::Colour bottom[] = {MakeColour(255, 255, 255), MakeColour(0, 0, 0),
                                     MakeColour(1, 2, 3)};
    for (int x = 0; x < 3; ++x) {
        pictures::Put(image, x, 0, top[x]);
        pictures::Put(image, x, 1, bottom[x]);
    }
    const auto path = dir_ / "three.bmp";
    ASSERT_TRUE(image.Save(path.string(), screen::kCxImageTypeBmp));
    const std::vector<std::uint8_t> bytes = ReadAll(path);

    const std::vector<std::uint8_t> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // size, width, height, planes, bits
        0, 0, 0, 0, 24, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0,  // compression, size, 3780 x2
        0, 0, 0, 0, 0, 0, 0, 0,                                  // colours used, important
        255, 255, 255, 0, 0, 0, 3, 2, 1, 0, 0, 0,                // bottom row first, padded
        0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,                // top row
    };
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(image.EncodeBmp(), expected);
}

TEST_F(BmpWrite, IndexedImageWritesItsPaletteBeforeTheRows) {
    CxImage image;
    image.Create(2, 1, 8, 0);
    image.SetPaletteColor(1, screen::RgbQuad{10, 20, 30, 0});
    image.SetPixel(1, 0, MakeColour(30, 20, 10));
    const std::vector<std::uint8_t> bytes = image.EncodeBmp();
    ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + 4u);
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    EXPECT_EQ(Le32(bytes, 10), 14u + 40u + 1024u);
    EXPECT_EQ(Le16(bytes, 28), 8u);
    EXPECT_EQ(Le32(bytes, 46), 256u);
    EXPECT_EQ(bytes[54 + 4], 10);
    EXPECT_EQ(bytes[54 + 5], 20);
    EXPECT_EQ(bytes[54 + 6], 30);
    EXPECT_EQ(bytes[14 + 40 + 1024 + 1], 1);
}

TEST_F(BmpWrite, UnknownTypeFailsAfterOpeningTheFile) {
    CxImage image = pictures::Filled(2, 2, 0);
    const auto path = dir_ / "unknown.bmp";
    EXPECT_FALSE(image.Save(path.string(), 2));
    EXPECT_EQ(image.LastError(), "Encode: Unknown format");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(BmpWrite, EncoderErrors) {
    CxImage image = pictures::Filled(2, 2, 0);
    EXPECT_FALSE(image.Encode(nullptr, screen::kCxImageTypeBmp));
    EXPECT_EQ(image.LastError(), "null file handler");
    CxImage empty;
    screen::CxIOFile file(std::tmpfile());
    EXPECT_FALSE(empty.Encode(&file, screen::kCxImageTypeBmp));
    EXPECT_EQ(empty.LastError(), "null image!!!");
    std::fclose(file.Stream());
}

TEST_F(BmpWrite, UnwritablePathFails) {
    CxImage image = pictures::Filled(2, 2, 0);
    EXPECT_FALSE(image.Save((dir_ / "missing" / "x.bmp").string(), screen::kCxImageTypeBmp));
    EXPECT_FALSE(screen::SaveBitmapFile(image, (dir_ / "missing" / "y.bmp").string()));
    EXPECT_TRUE(screen::SaveBitmapFile(image, (dir_ / "y.bmp").string()));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "y.bmp"), 54u + 16u);
}

// --- reader -----------------------------------------------------------------------------------

TEST(BmpRead, RoundTripsEveryDepth) {
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        CxImage image;
        ASSERT_NE(image.Create(7, 5, bits, 0), nullptr);
        for (int i = 0; i < image.PaletteSize(); ++i) {
            image.SetPaletteColor(i, screen::RgbQuad{static_cast<std::uint8_t>(i),
                                                     static_cast<std::uint8_t>(255 - i), 7, 0});
        }
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                image.SetPixel(x, y, image.HasPalette()
                                         ? screen::FromQuad(image.PaletteColor((x + y) % image.PaletteSize()))
                                         : MakeColour(x * 30, y * 40, x + y));
            }
        }
        const std::vector<std::uint8_t> bytes = image.EncodeBmp();
        CxImage read;
        ASSERT_TRUE(read.Decode(bytes)) << read.LastError();
        EXPECT_EQ(read.Width(), 7);
        EXPECT_EQ(read.Height(), 5);
        EXPECT_EQ(read.BitsPerPixel(), bits);
        EXPECT_EQ(read.Type(), screen::kCxImageTypeBmp);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                EXPECT_EQ(read.PixelColor(x, y), image.PixelColor(x, y));
            }
        }
        EXPECT_EQ(read.EncodeBmp(), bytes);
    }
}

std::vector<std::uint8_t> Bmp24(int width, int height, int bitCount = 24) {
    CxImage image = pictures::Filled(width, std::abs(height), MakeColour(1, 2, 3));
    std::vector<std::uint8_t> bytes = image.EncodeBmp();
    if (bitCount == 24 && height > 0) {
        return bytes;
    }
    // Rewrite as a top-down or 32-bit file.
    const int rows = std::abs(height);
    const int stride = bitCount == 32 ? width * 4 : ((width * 24 + 31) / 32) * 4;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 54);
    out.resize(54 + static_cast<std::size_t>(stride) * rows, 0);
    auto put32 = [&out](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(22, static_cast<std::uint32_t>(height));
    out[28] = static_cast<std::uint8_t>(bitCount);
    put32(34, static_cast<std::uint32_t>(stride * rows));
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            // Distinct rows: red channel holds the picture row counted from the top.
            const int topRow = height < 0 ? r : rows - 1 - r;
            std::uint8_t* px = &out[54 + static_cast<std::size_t>(r) * stride +
                                    static_cast<std::size_t>(x) * (bitCount / 8)];
            px[0] = 1;
            px[1] = 2;
            px[2] = static_cast<std::uint8_t>(topRow);
        }
    }
    return out;
}

TEST(BmpRead, TopDownAnd32BitFilesBecomeBottomUp24Bit) {
    for (auto [height, bits] : {std::pair{-3, 24}, std::pair{3, 32}, std::pair{-3, 32}}) {
        CxImage read;
        ASSERT_TRUE(read.Decode(Bmp24(5, height, bits))) << read.LastError();
        EXPECT_EQ(read.BitsPerPixel(), 24);
        EXPECT_EQ(read.Height(), 3);
        for (int topRow = 0; topRow < 3; ++topRow) {
            EXPECT_EQ(pictures::At(read, 4, topRow), MakeColour(topRow, 2, 1)) << height << bits;
        }
    }
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

TEST(BmpRead, MalformedFilesFailWithAReason) {
    const std::vector<std::uint8_t> good = Bmp24(5, 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* errorStart;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a BMP"},
        {"png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                 0, 0, 0, 1, 8, 2, 0, 0},
         "not a BMP"},
        {"magic only", {'B', 'M'}, "truncated"},
        {"no info header", {good.begin(), good.begin() + 30}, "truncated"},
        {"rows cut short", {good.begin(), good.end() - 1}, "truncated"},
        {"no rows", {good.begin(), good.begin() + 54}, "truncated"},
        {"zero width", Patched(good, 18, 0), "bad BMP size"},
        {"negative width", Patched(good, 18, static_cast<std::uint32_t>(-5)), "bad BMP size"},
        {"zero height", Patched(good, 22, 0), "bad BMP size"},
        {"lowest height", Patched(good, 22, 0x80000000u), "bad BMP size"},
        {"huge", Patched(Patched(good, 18, 20000), 22, 20000), "BMP too large"},
        {"one huge side", Patched(good, 18, 0x7FFFFFFF), "BMP too large"},
        {"planes", Patched(good, 26, 2, 2), "bad BMP: planes"},
        {"16 bits", Patched(good, 28, 16, 2), "unsupported BMP depth"},
        {"compressed", Patched(good, 30, 1), "unsupported BMP compression"},
        {"core header", Patched(good, 14, 12), "unsupported BMP info header"},
        {"info header past the end", Patched(good, 14, 0xFFFFFFF0u), "truncated"},
        {"offset past the end", Patched(good, 10, 0xFFFFFF00u), "truncated"},
        {"offset inside the header", Patched(good, 10, 20), "truncated"},
        {"palette too big", Patched(Patched(good, 28, 8, 2), 46, 300), "bad BMP palette"},
    };
    for (const Case& c : cases) {
        CxImage image = pictures::Filled(2, 2, 0);
        EXPECT_FALSE(image.Decode(c.bytes)) << c.name;
        EXPECT_EQ(image.LastError().rfind(c.errorStart, 0), 0u) << c.name << ": " << image.LastError();
        EXPECT_FALSE(image.IsValid()) << c.name;
    }
}

TEST(BmpRead, EveryTruncationFailsCleanly) {
    CxImage indexed;
    indexed.Create(9, 3, 4, 0);
    for (const std::vector<std::uint8_t>& bytes : {Bmp24(7, 3), indexed.EncodeBmp()}) {
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            CxImage image;
            EXPECT_FALSE(image.Decode({bytes.data(), size})) << size;
        }
    }
}

TEST(BmpRead, MissingFileFails) {
    CxImage image;
    EXPECT_FALSE(image.Load("/nonexistent/zindle/none.bmp"));
    EXPECT_NE(image.LastError().find("cannot open"), std::string::npos);
}

TEST(BmpRead, LoadsAFileFromDisk) {
    const auto path = std::filesystem::temp_directory_path() / "zindle-bmp-load.bmp";
    CxImage image = pictures::Filled(3, 3, MakeColour(9, 8, 7));
    ASSERT_TRUE(image.Save(path.string(), screen::kCxImageTypeBmp));
    CxImage read;
    EXPECT_TRUE(read.Load(path.string())) << read.LastError();
    EXPECT_EQ(pictures::At(read, 2, 2), MakeColour(9, 8, 7));
    std::filesystem::remove(path);
}

// --- templates ----------------------------------------------------------------------------------

TEST(Templates, EveryIdLoadsWithItsSize) {
    struct Case {
        int id;
        int width;
        int height;
    };
    const Case cases[] = {
        {157, 15, 15}, {166, 28, 9},  {167, 28, 8},  {168, 31, 19}, {169, 29, 18}, {170, 13, 12},
        {171, 12, 15}, {172, 10, 8},  {173, 8, 14},  {174, 6, 15},  {175, 11, 11}, {176, 18, 5},
        {177, 18, 5},  {178, 6, 15},  {179, 14, 12}, {180, 42, 17}, {181, 13, 14}, {182, 12, 12},
        {183, 9, 17},  {184, 14, 13}, {185, 7, 15},  {186, 24, 18}, {994, 23, 23}, {995, 33, 28},
        {996, 7, 25},  {997, 6, 25},  {998, 7, 23},
    };
    for (const Case& c : cases) {
        const CxImage* templ = screen::LoadTemplate(c.id);
        ASSERT_NE(templ, nullptr) << c.id;
        EXPECT_EQ(screen::BitmapSize(*templ), (platform::Size{c.width, c.height})) << c.id;
        EXPECT_EQ(templ->BitsPerPixel(), 24) << c.id;
        EXPECT_FALSE(templ->HasPalette()) << c.id;
    }
    EXPECT_EQ(screen::LoadTemplate(156), nullptr);
    EXPECT_EQ(screen::LoadTemplate(0), nullptr);
    EXPECT_EQ(screen::LoadTemplate(157), screen::LoadTemplate(157));  // decoded once
}

TEST(Templates, PickTargetHasNoPureGreen) {
    // The pick-target loop paints green rings over found targets; the template must not
    // contain that colour, or a painted target could match again.
    const CxImage* templ = screen::LoadTemplate(181);
    ASSERT_NE(templ, nullptr);
    for (int y = 0; y < templ->Height(); ++y) {
        for (int x = 0; x < templ->Width(); ++x) {
            EXPECT_NE(pictures::At(*templ, x, y), MakeColour(0, 255, 0));
        }
    }
}

}  // namespace
