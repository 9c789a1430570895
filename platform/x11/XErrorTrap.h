#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace platform::x11 {

/// Catches the X errors of the requests made while it is alive, so that a call on a window
/// that has just vanished answers "none" instead of ending the program (Xlib's default error
/// handler prints and exits).
///
/// Xlib's handlers are process-wide, and a toolkit that opens its own connection later (Qt,
/// when QApplication is made) replaces them with its own. So the outermost trap installs
/// ours for its own lifetime and puts back what it found when it ends; errors that are not
/// ours go on to the handler it found.
///
/// Only errors of requests issued after construction are recorded here, told apart by their
/// sequence numbers; earlier ones (an asynchronous request of another call) are counted as
/// unexpected on the connection instead. Traps nest; the innermost one gets the error.
///
/// Lost connection: once a connection has been registered, losing it prints one line on
/// stderr naming the display and ends the program with exit(1). Xlib cannot go on after an
/// I/O error (the handler must not return), so ending cleanly is the only sound answer.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    /// Waits for the outcome of every request made so far (a round trip only when some
    /// request has no reply yet) and returns the first X error code caught, 0 for none.
    int Finish();
    /// The first error caught, described with the name of the call that failed, e.g.
    /// "XGetWindowAttributes: BadWindow (invalid Window parameter)". Empty without one.
    std::string Describe(const char* call) const;

    /// Installs the process-wide error and I/O error handlers (once) and makes `display`
    /// one of ours. Errors on connections that are not ours go to the handlers that were
    /// installed before. Errors on our connections outside any trap are counted (until a
    /// toolkit replaces the handlers; the traps do not depend on these).
    static void Register(Display* display);
    /// Forgets a connection before it is closed.
    static void Unregister(Display* display);
    /// Errors on a registered connection that arrived while no trap was waiting for them.
    static std::uint64_t UnexpectedErrors(Display* display);

private:
    friend struct XErrorTrapAccess;
    Display* display_;
    unsigned long firstSerial_;
    XErrorTrap* outer_;
    int errorCode_ = 0;
    int requestCode_ = 0;
    // What the outermost trap found installed, put back when it ends.
    XErrorHandler previousErrorHandler_ = nullptr;
    XIOErrorHandler previousIoErrorHandler_ = nullptr;
};

}  // namespace platform::x11
