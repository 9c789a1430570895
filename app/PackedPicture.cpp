#include "app/PackedPicture.h"

#include <algorithm>
#include <cstring>

namespace app {

namespace {

constexpr int kMaxLiteral = 128;  // pixels after a head byte below 128
constexpr int kMaxRun = 129;      // repeats after a head byte of 128 or more

}  // namespace

PackedPicture::PackedPicture(const platform::Image24& picture) {
    const bool wellFormed = picture.width > 0 && picture.height > 0 &&
                            picture.stride >= 3 * picture.width &&
                            picture.bits.size() >= static_cast<std::size_t>(picture.stride) *
                                                       static_cast<std::size_t>(picture.height);
    if (!wellFormed) {
        return;
    }
    width_ = picture.width;
    height_ = picture.height;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const auto pixel = [&picture, this](std::size_t index) {
        const std::size_t row = index / static_cast<std::size_t>(width_);
        const std::size_t column = index % static_cast<std::size_t>(width_);
        return picture.bits.data() + row * static_cast<std::size_t>(picture.stride) + 3 * column;
    };
    const auto same = [&pixel](std::size_t a, std::size_t b) {
        return std::memcmp(pixel(a), pixel(b), 3) == 0;
    };
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < static_cast<std::size_t>(kMaxRun) && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            bytes_.push_back(static_cast<std::uint8_t>(run + 126));
            bytes_.insert(bytes_.end(), pixel(i), pixel(i) + 3);
            i += run;
            continue;
        }
        // Pixels as they are, up to the next pair of equal ones.
        std::size_t literal = 1;
        while (i + literal < count && literal < static_cast<std::size_t>(kMaxLiteral) &&
               !(i + literal + 1 < count && same(i + literal, i + literal + 1))) {
            ++literal;
        }
        bytes_.push_back(static_cast<std::uint8_t>(literal - 1));
        for (std::size_t k = 0; k < literal; ++k) {
            bytes_.insert(bytes_.end(), pixel(i + k), pixel(i + k) + 3);
        }
        i += literal;
    }
}

platform::Image24 PackedPicture::Unpack() const {
    platform::Image24 picture;
    if (width_ <= 0 || height_ <= 0) {
        return picture;
    }
    picture.width = width_;
    picture.height = height_;
    picture.stride = (3 * width_ + 3) / 4 * 4;
    picture.bits.assign(
        static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(height_), 0);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const auto put = [&picture, this](std::size_t index, const std::uint8_t* from) {
        const std::size_t row = index / static_cast<std::size_t>(width_);
        const std::size_t column = index % static_cast<std::size_t>(width_);
        std::memcpy(
            picture.bits.data() + row * static_cast<std::size_t>(picture.stride) + 3 * column, from,
            3);
    };
    std::size_t at = 0;
    std::size_t index = 0;
    while (at < bytes_.size() && index < count) {
        const int head = bytes_[at++];
        if (head >= kMaxLiteral) {
            const std::size_t run =
                std::min<std::size_t>(static_cast<std::size_t>(head - 126), count - index);
            for (std::size_t k = 0; k < run && at + 3 <= bytes_.size(); ++k) {
                put(index++, &bytes_[at]);
            }
            at += 3;
        } else {
            for (int k = 0; k <= head && at + 3 <= bytes_.size() && index < count; ++k) {
                put(index++, &bytes_[at]);
                at += 3;
            }
        }
    }
    return picture;
}

}  // namespace app
