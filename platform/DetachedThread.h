#pragma once

#include <functional>

namespace platform {

/// Runs `body` on a new thread that nobody waits for or joins. False if the system could not
/// create the thread; `body` is then destroyed without running. An exception escaping `body`
/// ends the program, as it would on any thread.
///
/// On Windows the thread is the system's own (_beginthreadex, its handle closed at once): the
/// C++ library's thread there detaches by closing the handle of a thread that may still be
/// starting, and under Wine one such thread in a few hundred never ran at all.
bool StartDetachedThread(std::function<void()> body);

}  // namespace platform
