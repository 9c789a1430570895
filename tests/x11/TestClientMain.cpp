// A small X client for the X11 port's tests: one window with a given class, title, kind,
// size and colour pattern, which reports the input it receives on stdout and obeys simple
// commands on stdin. Runs as its own process, so its windows are never "ours".
//
//   zindle_x11_test_client [--class C] [--instance I] [--title UTF8] [--legacy-title LATIN1]
//       [--x N] [--y N] [--width N] [--height N] [--pattern N] [--type normal|dialog|dock|
//       tooltip|none] [--pid N|none] [--override-redirect] [--child]
//
// stdout: "ready <window> <child>" once mapped, then "press|release <button> <x> <y>",
// "keypress|keyrelease <keysym> <state>" and "ok <command>" lines.
// stdin commands: raise, lower, iconify, map, unmap, destroy, quit.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/x11/Pattern.h"

namespace {

struct Arguments {
    std::string className = "ZindleTest";
    std::string instance = "zindle-test";
    std::string title = "Test window";
    std::string legacyTitle;
    bool hasTitle = true;
    int x = 100;
    int y = 100;
    int width = 320;
    int height = 240;
    int pattern = 0;
    std::string type = "none";
    long pid = -1;  // -1: own pid; -2: no property
    bool overrideRedirect = false;
    bool child = false;
};

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Utf8ToLatin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F)));
            ++i;
        }
    }
    return out;
}

Arguments Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "test client: %s needs a value\n", name.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (name == "--class") args.className = value();
        else if (name == "--instance") args.instance = value();
        else if (name == "--title") args.title = value();
        else if (name == "--no-title") args.hasTitle = false;
        else if (name == "--legacy-title") args.legacyTitle = value();
        else if (name == "--x") args.x = std::atoi(value().c_str());
        else if (name == "--y") args.y = std::atoi(value().c_str());
        else if (name == "--width") args.width = std::atoi(value().c_str());
        else if (name == "--height") args.height = std::atoi(value().c_str());
        else if (name == "--pattern") args.pattern = std::atoi(value().c_str());
        else if (name == "--type") args.type = value();
        else if (name == "--pid") {
            const std::string pid = value();
            args.pid = pid == "none" ? -2 : std::atol(pid.c_str());
        } else if (name == "--override-redirect") args.overrideRedirect = true;
        else if (name == "--child") args.child = true;
        else {
            std::fprintf(stderr, "test client: unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    return args;
}

Pixmap PatternPixmap(Display* display, Window window, const Arguments& args) {
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    Pixmap pixmap = XCreatePixmap(display, window, args.width, args.height, depth);
    auto* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(args.width) *
                                                args.height * 4));
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0,
                                 data, args.width, args.height, 32, 0);
    for (int y = 0; y < args.height; ++y) {
        for (int x = 0; x < args.width; ++x) {
            const x11test::Rgb c = x11test::PatternPixel(args.pattern, x, y);
            XPutPixel(image, x, y,
                      (static_cast<unsigned long>(c.red) << 16) | (c.green << 8) | c.blue);
        }
    }
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, args.width, args.height);
    XFreeGC(display, gc);
    XDestroyImage(image);
    return pixmap;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args = Parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "test client: XOpenDisplay failed\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = args.overrideRedirect ? True : False;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | ExposureMask;
    attributes.background_pixel = BlackPixel(display, screen);
    Window window = XCreateWindow(display, RootWindow(display, screen), args.x, args.y,
                                  args.width, args.height, 0, CopyFromParent, InputOutput,
                                  CopyFromParent,
                                  CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
    Pixmap pattern = PatternPixmap(display, window, args);
    XSetWindowBackgroundPixmap(display, window, pattern);

    XClassHint classHint{const_cast<char*>(args.instance.c_str()),
                         const_cast<char*>(args.className.c_str())};
    XSetClassHint(display, window, &classHint);
    XSizeHints sizeHints{};
    sizeHints.flags = USPosition | PPosition | USSize | PSize;
    sizeHints.x = args.x;
    sizeHints.y = args.y;
    sizeHints.width = args.width;
    sizeHints.height = args.height;
    XSetWMNormalHints(display, window, &sizeHints);
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display, window, &wmHints);

    if (args.hasTitle) {
        const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(args.title.data()),
                        static_cast<int>(args.title.size()));
    }
    if (!args.legacyTitle.empty()) {
        const std::string latin1 = Utf8ToLatin1(args.legacyTitle);
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()),
                        static_cast<int>(latin1.size()));
    }
    if (args.pid != -2) {
        const long pid = args.pid == -1 ? static_cast<long>(getpid()) : args.pid;
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (args.type != "none") {
        std::string name = "_NET_WM_WINDOW_TYPE_";
        for (char c : args.type) {
            name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
        const Atom type = XInternAtom(display, name.c_str(), False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
    }
    Window child = None;
    if (args.child) {
        child = XCreateSimpleWindow(display, window, 10, 10, 20, 20, 0, 0, 0);
        XSelectInput(display, child, ButtonPressMask | ButtonReleaseMask);
        XMapWindow(display, child);
    }
    XMapWindow(display, window);
    XFlush(display);

    bool ready = false;
    bool running = true;
    std::string pendingInput;
    while (running) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
                case MapNotify:
                    if (!ready && event.xmap.window == window) {
                        XSync(display, False);
                        ready = true;
                        char line[64];
                        std::snprintf(line, sizeof line, "ready 0x%lx 0x%lx", window, child);
                        Say(line);
                    }
                    break;
                case ButtonPress:
                case ButtonRelease: {
                    char line[96];
                    std::snprintf(line, sizeof line, "%s %u %d %d",
                                  event.type == ButtonPress ? "press" : "release",
                                  event.xbutton.button, event.xbutton.x, event.xbutton.y);
                    Say(line);
                    break;
                }
                case KeyPress:
                case KeyRelease: {
                    const KeySym keysym = XLookupKeysym(&event.xkey, 0);
                    const char* name = XKeysymToString(keysym);
                    char line[96];
                    std::snprintf(line, sizeof line, "%s %s %u",
                                  event.type == KeyPress ? "keypress" : "keyrelease",
                                  name != nullptr ? name : "?", event.xkey.state);
                    Say(line);
                    break;
                }
                default:
                    break;
            }
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0) {
            break;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[256];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) {
                break;  // the test went away
            }
            pendingInput.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pendingInput.find('\n')) != std::string::npos) {
                const std::string command = pendingInput.substr(0, end);
                pendingInput.erase(0, end + 1);
                if (command == "raise") XRaiseWindow(display, window);
                else if (command == "lower") XLowerWindow(display, window);
                else if (command == "iconify") XIconifyWindow(display, window, screen);
                else if (command == "map") XMapWindow(display, window);
                else if (command == "unmap") XUnmapWindow(display, window);
                else if (command == "destroy") XDestroyWindow(display, window);
                else if (command == "quit") running = false;
                XSync(display, False);
                Say("ok " + command);
            }
        }
    }
    XFreePixmap(display, pattern);
    XCloseDisplay(display);
    return 0;
}
