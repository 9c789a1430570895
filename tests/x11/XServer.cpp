#include "tests/x11/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace x11test {

namespace {

constexpr std::chrono::milliseconds kStartLimit{15000};
constexpr std::chrono::milliseconds kPollStep{20};

bool WindowManagerRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1,
                                          False, XA_WINDOW, &type, &format, &count, &remaining,
                                          &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// Whether `window` is a child of the root window (a frame the manager has not taken down).
bool IsTopLevel(Display* display, Window window) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children,
                   &count) != 0 &&
        children != nullptr) {
        for (unsigned i = 0; i < count && !found; ++i) {
            found = children[i] == window;
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Openbox sets its check property before it serves map requests, and one that arrives in
// between is never answered. Ready means: a fresh window gets framed, and its frame is taken
// down again once the window is destroyed. The second half matters: the probe's connection
// closes right after, and the test's own connection may be given the same resource ids; a
// window of the test that reuses the probe's id while the manager still holds the probe's
// frame is taken for the probe (a busy machine showed the test's 800 x 600 window in the
// probe's 10 x 10 frame for good).
bool WindowManagerFramesWindows(Display* display) {
    constexpr std::chrono::milliseconds kFrameLimit{500};
    constexpr std::chrono::milliseconds kUnframeLimit{5000};
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    auto deadline = std::chrono::steady_clock::now() + kFrameLimit;
    Window frame = None;
    while (frame == None && std::chrono::steady_clock::now() < deadline) {
        // The frame is the window's ancestor that is a child of the root.
        for (Window child = window;;) {
            const Window parent = ParentOf(display, child);
            if (parent == None) {
                break;
            }
            if (parent == root) {
                frame = child == window ? None : child;
                break;
            }
            child = parent;
        }
        if (frame == None) {
            std::this_thread::sleep_for(kPollStep);
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    if (frame == None) {
        return false;
    }
    deadline = std::chrono::steady_clock::now() + kUnframeLimit;
    while (IsTopLevel(display, frame)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

// A compositing manager announces itself by owning the _NET_WM_CM_S<screen> selection.
bool CompositorRunning(Display* display) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

bool WaitForCompositor(const std::string& displayName) {
    Display* probe = XOpenDisplay(displayName.c_str());
    if (probe == nullptr) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    bool running = false;
    while (!(running = CompositorRunning(probe)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
    }
    XCloseDisplay(probe);
    return running;
}

}  // namespace

std::unique_ptr<XServer> XServer::Start(const Config& config, std::string& error) {
    std::unique_ptr<XServer> server(new XServer());
    server->config_ = config;
    const std::string screen =
        std::to_string(config.width) + "x" + std::to_string(config.height) + "x24";
    server->server_ = ChildProcess::Start({"Xvfb", "-displayfd", "1", "-screen", "0", screen,
                                           "-dpi", std::to_string(config.dpi), "-nolisten",
                                           "tcp", "-noreset"},
                                          {}, true, -1, error);
    if (!server->server_) {
        return nullptr;
    }
    const auto number = server->server_->ReadLine(kStartLimit);
    if (!number || number->empty()) {
        error = "Xvfb did not report a display number";
        return nullptr;
    }
    server->displayName_ = ":" + *number;
    if (config.fontDpi) {
        // The server runs with -noreset, so the property outlives this connection.
        Display* resources = XOpenDisplay(server->displayName_.c_str());
        if (resources == nullptr) {
            error = "XOpenDisplay " + server->displayName_ + " failed";
            return nullptr;
        }
        const std::string text = "Xft.dpi:\t" + std::to_string(config.dpi) + "\n";
        XChangeProperty(resources, DefaultRootWindow(resources), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XSync(resources, False);
        XCloseDisplay(resources);
    }
    if (config.compositor) {
        server->compositor_ =
            ChildProcess::Start({"xcompmgr"}, {"DISPLAY=" + server->displayName_}, true, -1, error);
        if (!server->compositor_) {
            return nullptr;
        }
        if (!WaitForCompositor(server->displayName_)) {
            error = "xcompmgr did not start on " + server->displayName_;
            return nullptr;
        }
    }
    if (!config.windowManager) {
        return server;
    }
    server->windowManager_ = ChildProcess::Start(
        {"openbox", "--sm-disable"}, {"DISPLAY=" + server->displayName_}, true, -1, error);
    if (!server->windowManager_) {
        return nullptr;
    }
    Display* probe = XOpenDisplay(server->displayName_.c_str());
    if (probe == nullptr) {
        error = "XOpenDisplay " + server->displayName_ + " failed";
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    bool running = false;
    while (!(running = WindowManagerRunning(probe) && WindowManagerFramesWindows(probe)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
    }
    XCloseDisplay(probe);
    if (!running) {
        error = "openbox did not start on " + server->displayName_;
        return nullptr;
    }
    return server;
}

XServer::~XServer() {
    // The window manager and the compositor first: they are clients of the server.
    windowManager_.reset();
    compositor_.reset();
    server_.reset();
}

void XServer::StopCompositor() {
    if (compositor_) {
        compositor_->Stop();
        compositor_.reset();
    }
}

void XServer::KillServer() {
    if (server_) {
        server_->Kill();
    }
}

Window ParentOf(Display* display, Window window) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    const Status queried = XQueryTree(display, window, &rootReturn, &parent, &children, &count);
    if (children != nullptr) {
        XFree(children);
    }
    return queried != 0 ? parent : None;
}

}  // namespace x11test
