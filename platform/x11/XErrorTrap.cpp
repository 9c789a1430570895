#include "platform/x11/XErrorTrap.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

struct RegisteredDisplay {
    Display* display = nullptr;
    std::uint64_t unexpectedErrors = 0;
};

// Xlib's handlers are process-wide; this is the table that tells our connections apart.
std::mutex registryMutex;
std::vector<RegisteredDisplay> registry;
std::once_flag installOnce;
std::atomic<bool> connectionLossReported{false};

// The handlers that were in place before ours, to which every error and I/O error that is
// not ours goes. A toolkit (Qt's X connection) installs its own after we registered, so the
// outermost trap takes over whatever it finds and hands it back when it ends.
std::atomic<XErrorHandler> foreignErrorHandler{nullptr};
std::atomic<XIOErrorHandler> foreignIoErrorHandler{nullptr};

// Traps live on the stack of the thread that makes the calls, and Xlib runs the error
// handler on the thread that reads the error, which is the same thread.
thread_local XErrorTrap* innermostTrap = nullptr;

RegisteredDisplay* FindRegistered(Display* display) {
    auto it = std::find_if(registry.begin(), registry.end(),
                           [display](const RegisteredDisplay& r) { return r.display == display; });
    return it == registry.end() ? nullptr : &*it;
}

}  // namespace

struct XErrorTrapAccess {
    static int OnError(Display* display, XErrorEvent* event) {
        for (XErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer_) {
            if (trap->display_ == display && event->serial >= trap->firstSerial_) {
                if (trap->errorCode_ == 0) {
                    trap->errorCode_ = event->error_code;
                    trap->requestCode_ = event->request_code;
                }
                return 0;
            }
        }
        {
            std::lock_guard lock(registryMutex);
            if (RegisteredDisplay* ours = FindRegistered(display)) {
                ++ours->unexpectedErrors;
                return 0;
            }
        }
        const XErrorHandler foreign = foreignErrorHandler.load();
        return foreign != nullptr ? foreign(display, event) : 0;
    }

    static int OnIoError(Display* display) {
        bool ours = false;
        {
            std::lock_guard lock(registryMutex);
            ours = FindRegistered(display) != nullptr;
        }
        const XIOErrorHandler foreign = foreignIoErrorHandler.load();
        if (!ours && foreign != nullptr) {
            return foreign(display);
        }
        if (!connectionLossReported.exchange(true)) {
            std::fprintf(stderr, "zindle: lost the connection to the X server on display %s\n",
                         DisplayString(display));
        }
        std::exit(EXIT_FAILURE);
    }

    /// Makes our handlers the current ones; what was current before becomes the foreign one
    /// (unless it is ours already) and is returned, for Restore.
    static std::pair<XErrorHandler, XIOErrorHandler> Install() {
        const XErrorHandler error = XSetErrorHandler(&OnError);
        const XIOErrorHandler io = XSetIOErrorHandler(&OnIoError);
        if (error != &OnError) {
            foreignErrorHandler.store(error);
        }
        if (io != &OnIoError) {
            foreignIoErrorHandler.store(io);
        }
        return {error, io};
    }

    /// Puts back what Install found. A handler someone installed meanwhile stays.
    static void Restore(XErrorHandler error, XIOErrorHandler io) {
        if (error != &OnError) {
            if (const XErrorHandler current = XSetErrorHandler(error); current != &OnError) {
                XSetErrorHandler(current);
            }
        }
        if (io != &OnIoError) {
            if (const XIOErrorHandler current = XSetIOErrorHandler(io); current != &OnIoError) {
                XSetIOErrorHandler(current);
            }
        }
    }
};

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), firstSerial_(NextRequest(display)), outer_(innermostTrap) {
    if (outer_ == nullptr) {
        std::tie(previousErrorHandler_, previousIoErrorHandler_) = XErrorTrapAccess::Install();
    }
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap() {
    // Errors of our requests that arrive later must not land in a dead trap: settle them now.
    Finish();
    innermostTrap = outer_;
    if (outer_ == nullptr) {
        XErrorTrapAccess::Restore(previousErrorHandler_, previousIoErrorHandler_);
    }
}

int XErrorTrap::Finish() {
    // LastKnownRequestProcessed is the last request whose outcome Xlib has seen; anything
    // after it may still produce an error, so only then is a round trip needed.
    if (NextRequest(display_) - 1 > LastKnownRequestProcessed(display_)) {
        XSync(display_, False);
    }
    return errorCode_;
}

std::string XErrorTrap::Describe(const char* call) const {
    if (errorCode_ == 0) {
        return {};
    }
    char text[128] = {};
    XGetErrorText(display_, errorCode_, text, sizeof text);
    return std::string(call) + ": " + text + " (request " + std::to_string(requestCode_) + ")";
}

void XErrorTrap::Register(Display* display) {
    // Errors outside any trap on our connections are counted; before a toolkit replaces the
    // handlers, that is. Every trap installs them again for its own calls.
    std::call_once(installOnce, [] { XErrorTrapAccess::Install(); });
    std::lock_guard lock(registryMutex);
    if (FindRegistered(display) == nullptr) {
        registry.push_back({display, 0});
    }
}

void XErrorTrap::Unregister(Display* display) {
    std::lock_guard lock(registryMutex);
    std::erase_if(registry, [display](const RegisteredDisplay& r) { return r.display == display; });
}

std::uint64_t XErrorTrap::UnexpectedErrors(Display* display) {
    std::lock_guard lock(registryMutex);
    const RegisteredDisplay* ours = FindRegistered(display);
    return ours == nullptr ? 0 : ours->unexpectedErrors;
}

}  // namespace platform::x11
