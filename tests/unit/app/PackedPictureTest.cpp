// The packed copy a calibration keeps of each capture gives back the picture pixel for pixel,
// whatever its runs, and is small for the flat colours of a game's screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>

#include "app/PackedPicture.h"
#include "platform/sim/Pixels.h"

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    std::function<sim::Rgb(int x, int y)> colour;
};

const Picture kPictures[] = {
    {"one-colour", 640, 480,
     [](int, int) {
         return sim::Rgb{20, 120, 60};
     }},
    // Every pixel differs from the one before: literal blocks only.
    {"no-two-alike", 131, 7,
     [](int x, int y) {
         return sim::Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                         static_cast<std::uint8_t>(x * 7 + y)};
     }},
    // Runs of 1, 2, 129, 130 and more, crossing rows whose width needs padding.
    {"runs-across-rows", 77, 9,
     [](int x, int y) {
         const int index = y * 77 + x;
         const int band = index < 1 ? 0 : index < 3 ? 1 : index < 132 ? 2 : index < 262 ? 3 : 4;
         return sim::Rgb{static_cast<std::uint8_t>(band * 40), 0, 0};
     }},
    {"one-pixel", 1, 1,
     [](int, int) {
         return sim::Rgb{1, 2, 3};
     }},
    {"stripes", 33, 33,
     [](int x, int) {
         return x % 3 == 0 ? sim::Rgb{255, 255, 255} : sim::Rgb{0, 0, 0};
     }},
};

void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

class PackedPictureTest : public testing::TestWithParam<Picture> {};

TEST_P(PackedPictureTest, UnpacksToThePicturePixelForPixel) {
    const Picture& spec = GetParam();
    platform::Image24 picture = sim::MakeImage(spec.width, spec.height, sim::Rgb{});
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            sim::SetPixel(picture, x, y, spec.colour(x, y));
        }
    }
    const app::PackedPicture packed(picture);
    const platform::Image24 unpacked = packed.Unpack();
    ASSERT_EQ(unpacked.width, picture.width);
    ASSERT_EQ(unpacked.height, picture.height);
    ASSERT_EQ(unpacked.stride, picture.stride);
    EXPECT_EQ(unpacked.bits, picture.bits);
    // Never much more than the picture itself: a byte in 128 pixels at worst.
    const std::size_t pixels = static_cast<std::size_t>(spec.width) * spec.height;
    EXPECT_LE(packed.PackedBytes(), 3 * pixels + pixels / 128 + 1);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PackedPictureTest, testing::ValuesIn(kPictures),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(PackedPicture, AFlatScreenIsSmallAndAMalformedPictureIsEmpty) {
    const app::PackedPicture flat(sim::MakeImage(1024, 768, sim::Rgb{9, 9, 9}));
    // Four bytes for each run of up to 129 pixels of one colour, rows running on.
    EXPECT_EQ(flat.PackedBytes(), 4u * ((1024u * 768u + 128u) / 129u));

    platform::Image24 shortBits = sim::MakeImage(10, 10, sim::Rgb{});
    shortBits.bits.resize(10);
    const app::PackedPicture malformed(shortBits);
    EXPECT_EQ(malformed.PackedBytes(), 0u);
    EXPECT_EQ(malformed.Unpack().width, 0);
    EXPECT_EQ(app::PackedPicture().Unpack().bits.size(), 0u);
}

}  // namespace
