#pragma once

#include <string_view>

namespace app::win32 {

/// Whether `url` may be handed to the shell's "open" verb: an absolute http or https address
/// with a host, of printable ASCII without spaces or quotes, at most 2048 characters. Anything
/// else (a path, a program, another scheme, a command line) is refused.
bool IsWebAddress(std::string_view url);

}  // namespace app::win32
