#pragma once

#include <cstdint>
#include <random>

namespace input {

/// The pseudo-random numbers behind click points and button hold times: non-negative ints,
/// reproducible from a seed. Not for anything that needs to be unpredictable.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    /// A number in 0 ... 2^31 - 1.
    int Next();

private:
    std::mt19937 engine_;
};

}  // namespace input
