// Linked into zindle-tool on Windows only: its output keeps "\n" line ends instead of the C
// runtime's text-mode "\r\n", so scripts and comparisons see the same bytes on every system.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// Set before main runs, so nothing is ever written in text mode.
[[maybe_unused]] const bool kBinaryOutput = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
