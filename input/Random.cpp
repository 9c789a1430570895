#include "input/Random.h"

namespace input {

int Random::Next() {
    // The engine yields 32 bits; dropping one keeps the result a non-negative int.
    return static_cast<int>(static_cast<std::uint32_t>(engine_()) >> 1);
}

}  // namespace input
