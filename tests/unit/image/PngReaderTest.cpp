// The PNG reader: every colour type becomes 8-bit RGB, and a hostile file fails with a reason,
// an empty picture and nothing allocated for pixels it claims.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PngReader.h"

namespace {

/// A 3 x 2 picture (rows from the top) written by libpng in the given format.
std::vector<std::uint8_t> WritePng(png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& colormap = {}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0,
                                                colormap.empty() ? nullptr : colormap.data()));
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    bytes.resize(size);
    return bytes;
}

// Red, green, blue on top; white, black, grey below.
const std::vector<std::uint8_t> kRgb = {255, 0,   0,   0, 255, 0, 0,   0,   255,
                                        255, 255, 255, 0, 0,   0, 128, 128, 128};

struct Format {
    const char* name;
    png_uint_32 format;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> colormap;
    std::vector<std::uint8_t> want;
};

class PngFormatTest : public ::testing::TestWithParam<Format> {};

TEST_P(PngFormatTest, BecomesRgbRowsFromTheTop) {
    const Format& f = GetParam();
    gen::SpriteImage image;
    std::string error;
    ASSERT_TRUE(gen::DecodePng(WritePng(f.format, f.pixels, f.colormap), image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgb, f.want);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PngFormatTest,
    ::testing::Values(Format{"Rgb", PNG_FORMAT_RGB, kRgb, {}, kRgb},
                      Format{"RgbaDropsAlpha",
                             PNG_FORMAT_RGBA,
                             {255, 0,   0,   0, 0, 255, 0, 9, 0,   0,   255, 255,
                              255, 255, 255, 1, 0, 0,   0, 0, 128, 128, 128, 77},
                             {},
                             kRgb},
                      Format{"Grey",
                             PNG_FORMAT_GRAY,
                             {0, 10, 20, 200, 255, 128},
                             {},
                             {0, 0, 0, 10, 10, 10, 20, 20, 20, 200, 200, 200, 255, 255, 255, 128,
                              128, 128}},
                      Format{"Palette", PNG_FORMAT_RGB_COLORMAP, {0, 1, 2, 3, 4, 5}, kRgb, kRgb}),
    [](const auto& info) { return std::string(info.param.name); });

void AppendWritten(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

/// 8-bit RGB rows from the top, written interlaced (Adam7) by libpng.
std::vector<std::uint8_t> WriteInterlacedRgb(int width, int height,
                                             std::vector<std::uint8_t> pixels) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendWritten, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(pixels.data() + static_cast<std::size_t>(y * width * 3));
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngRead, InterlacedPicturesAreReadWhole) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 11 * 9 * 3; ++i) {
        pixels.push_back(static_cast<std::uint8_t>(i * 7));
    }
    gen::SpriteImage image;
    std::string error;
    ASSERT_TRUE(gen::DecodePng(WriteInterlacedRgb(11, 9, pixels), image, error)) << error;
    EXPECT_EQ(image.width, 11);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(image.rgb, pixels);
}

/// PNG chunk with its CRC.
std::string Chunk(const std::string& kind, const std::string& body) {
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((body.size() >> shift) & 0xff);
    }
    chunk += kind + body;
    const std::string crcInput = kind + body;
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(crcInput.data()), static_cast<uInt>(crcInput.size())));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((crc >> shift) & 0xff);
    }
    return chunk;
}

/// A signature, an IHDR of 8-bit RGB with the given size, and the start of image data that
/// stops far short of it.
std::string HeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string body;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            body += static_cast<char>((value >> shift) & 0xff);
        }
    }
    body += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", body) + Chunk("IDAT", "x");
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct Hostile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // a part of the error
};

class PngHostileTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(PngHostileTest, FailsWithAReasonAndAnEmptyPicture) {
    const Hostile& h = GetParam();
    gen::SpriteImage image;
    image.width = 5;
    image.rgb.assign(3, 1);
    std::string error;
    EXPECT_FALSE(gen::DecodePng(h.bytes, image, error));
    EXPECT_NE(error.find(h.reason), std::string::npos) << error;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.rgb.empty());
}

/// The bytes with one byte of the first IDAT chunk's data changed.
std::vector<std::uint8_t> WithPixelDataFlipped(std::vector<std::uint8_t> bytes) {
    const std::string text(bytes.begin(), bytes.end());
    bytes[text.find("IDAT") + 6] ^= 0xff;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngHostileTest,
    ::testing::Values(
        Hostile{"Empty", {}, "truncated"},
        Hostile{"NotAPng", Bytes("GIF89a and some more bytes"), "Not a PNG"},
        // 5000 x 5000 RGB is 75 MB of pixels: refused from the header, which is all there is.
        Hostile{"HugeButWithinSideLimit", Bytes(HeaderOnly(5000, 5000)), "too large"},
        Hostile{"WiderThanTheSideLimit", Bytes(HeaderOnly(8193, 1)), "IHDR"},
        Hostile{"ZeroWidth", Bytes(HeaderOnly(0, 10)), "IHDR"},
        Hostile{"HeaderWithoutPixels", Bytes(HeaderOnly(10, 10)), "truncated"},
        Hostile{"HeaderWithoutData", Bytes(HeaderOnly(10, 10).substr(0, 33)), "truncated"},
        Hostile{"BadHeaderCrc", Bytes(HeaderOnly(10, 10).replace(29, 1, "\xee")), "CRC"},
        Hostile{"CorruptPixelData", WithPixelDataFlipped(WritePng(PNG_FORMAT_RGB, kRgb)),
                "filter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngRead, EveryTruncationFailsCleanly) {
    const std::vector<std::uint8_t> whole = WritePng(PNG_FORMAT_RGB, kRgb);
    gen::SpriteImage image;
    std::string error;
    ASSERT_TRUE(gen::DecodePng(whole, image, error)) << error;
    // Cut before the last chunk (IEND): the pixels are not all there yet.
    for (std::size_t size = 0; size + 12 < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        EXPECT_FALSE(gen::DecodePng(cut, image, error)) << size << " bytes";
        EXPECT_TRUE(image.rgb.empty()) << size << " bytes";
    }
}

TEST(PngRead, FilesAreNamedInTheError) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zindle-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "good.png").string();
    const std::string bad = (folder / "bad.png").string();
    const std::vector<std::uint8_t> bytes = WritePng(PNG_FORMAT_RGB, kRgb);
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    std::ofstream(bad, std::ios::binary) << HeaderOnly(5000, 5000);

    gen::SpriteImage image;
    std::string error;
    EXPECT_TRUE(gen::ReadPng(good, image, error)) << error;
    EXPECT_EQ(image.rgb, kRgb);
    EXPECT_FALSE(gen::ReadPng(bad, image, error));
    EXPECT_EQ(error, bad + ": picture too large");
    EXPECT_FALSE(gen::ReadPng((folder / "missing.png").string(), image, error));
    EXPECT_NE(error.find("missing.png: cannot open"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

}  // namespace
