#pragma once

namespace win32test {

struct Rgb {
    int red;
    int green;
    int blue;
};

/// The colour the test window paints at client pixel (x, y): every pixel of a row and of a
/// column differs from its neighbours, so a capture shifted or scaled by one pixel shows.
inline Rgb PatternColour(int x, int y) {
    return Rgb{(x * 7 + y) & 0xFF, (y * 5 + x * 3) & 0xFF, (x ^ y) & 0xFF};
}

}  // namespace win32test
