// x11-probe: what the practice session and the end-to-end tests need to see of an X display
// beside the companion itself.
//   x11-probe record-clicks OUT   every pointer button press on the display, from any client
//                                 or device (XTest included), one line each:
//                                 "press BUTTON X Y MS", until SIGINT/SIGTERM
//   x11-probe screenshot OUT.bmp  the whole screen as a 24-bit BMP
//   x11-probe close WINDOW        asks a window to close (WM_DELETE_WINDOW), as its close
//                                 button would
//   x11-probe window X Y W H OUT  shows a plain window titled "x11-probe cover" until
//                                 SIGINT/SIGTERM and writes "press BUTTON X Y" to OUT for
//                                 every button press it receives
//   x11-probe resources PID       the X server resources held by the clients of PID,
//                                 one line per type and "total N"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/record.h>
#include <sys/select.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

struct RecordTarget {
    std::FILE* out = nullptr;
};

void OnRecorded(XPointer closure, XRecordInterceptData* data) {
    auto* target = reinterpret_cast<RecordTarget*>(closure);
    if (data->category == XRecordFromServer && data->data != nullptr && data->data_len >= 8) {
        const auto* event = reinterpret_cast<const xEvent*>(data->data);
        if ((event->u.u.type & 0x7f) == ButtonPress) {
            std::fprintf(target->out, "press %d %d %d %lu\n", event->u.u.detail,
                         event->u.keyButtonPointer.rootX, event->u.keyButtonPointer.rootY,
                         static_cast<unsigned long>(event->u.keyButtonPointer.time));
            std::fflush(target->out);
        }
    }
    XRecordFreeData(data);
}

int RecordClicks(const char* path) {
    // Two connections: one controls the context, the other receives the recorded data.
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    if (control == nullptr || data == nullptr) {
        std::fprintf(stderr, "x11-probe: XOpenDisplay failed\n");
        return 1;
    }
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "x11-probe: the display has no RECORD extension\n");
        return 1;
    }
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = ButtonPress;
    range->device_events.last = ButtonPress;
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (context == 0) {
        std::fprintf(stderr, "x11-probe: XRecordCreateContext failed\n");
        return 1;
    }
    XSync(control, False);
    RecordTarget target;
    target.out = std::fopen(path, "w");
    if (target.out == nullptr) {
        std::fprintf(stderr, "x11-probe: cannot write %s\n", path);
        return 1;
    }
    if (!XRecordEnableContextAsync(data, context, OnRecorded,
                                   reinterpret_cast<XPointer>(&target))) {
        std::fprintf(stderr, "x11-probe: XRecordEnableContextAsync failed\n");
        return 1;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::fprintf(target.out, "ready\n");
    std::fflush(target.out);
    const int fd = ConnectionNumber(data);
    while (!stopRequested) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100000};  // wake up to look at the stop flag
        select(fd + 1, &readable, nullptr, nullptr, &wait);
        XRecordProcessReplies(data);
    }
    XRecordDisableContext(control, context);
    XRecordFreeContext(control, context);
    XSync(control, False);
    std::fclose(target.out);
    XCloseDisplay(data);
    XCloseDisplay(control);
    return 0;
}

void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xffff);
    Put16(bytes, value >> 16);
}

int Screenshot(const char* path) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-probe: XOpenDisplay failed\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XImage* image =
        XGetImage(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "x11-probe: XGetImage failed\n");
        return 1;
    }
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(54 + imageSize);
    Put16(bytes, 0x4D42);
    Put32(bytes, 54 + imageSize);
    Put32(bytes, 0);
    Put32(bytes, 54);
    Put32(bytes, 40);
    Put32(bytes, static_cast<std::uint32_t>(width));
    Put32(bytes, static_cast<std::uint32_t>(height));
    Put16(bytes, 1);
    Put16(bytes, 24);
    Put32(bytes, 0);
    Put32(bytes, imageSize);
    Put32(bytes, 3780);
    Put32(bytes, 3780);
    Put32(bytes, 0);
    Put32(bytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            bytes.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
            bytes.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
            bytes.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
            written += 3;
        }
        for (; written < stride; ++written) {
            bytes.push_back(0);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "x11-probe: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Close(const char* windowText) {
    char* end = nullptr;
    const unsigned long window = std::strtoul(windowText, &end, 0);
    if (end == windowText || *end != '\0' || window == 0) {
        std::fprintf(stderr, "x11-probe: bad window id '%s'\n", windowText);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-probe: XOpenDisplay failed\n");
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

// A window that records the presses it receives. A popup is override-redirect, as menus and
// notifications are: no window manager frames, moves or stacks it.
int CoverWindow(char** geometry, const char* path, bool popup) {
    const int x = std::atoi(geometry[0]);
    const int y = std::atoi(geometry[1]);
    const int width = std::atoi(geometry[2]);
    const int height = std::atoi(geometry[3]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "x11-probe: bad window size\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-probe: XOpenDisplay failed\n");
        return 1;
    }
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "x11-probe: cannot write %s\n", path);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(display, screen), 0x808080);
    if (popup) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    }
    XStoreName(display, window, popup ? "x11-probe popup" : "x11-probe cover");
    XClassHint classHint{const_cast<char*>("x11-probe"), const_cast<char*>("X11probe")};
    XSetClassHint(display, window, &classHint);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    XSelectInput(display, window, ButtonPressMask);
    // A new window is made on top of its siblings; mapping it raised would ask the window
    // manager to restack it first, which Weston answers by moving it to a corner.
    XMapWindow(display, window);
    XFlush(display);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::fprintf(out, "ready 0x%lx\n", window);
    std::fflush(out);
    const int fd = ConnectionNumber(display);
    while (!stopRequested) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                std::fprintf(out, "press %u %d %d\n", event.xbutton.button, event.xbutton.x_root,
                             event.xbutton.y_root);
                std::fflush(out);
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    std::fclose(out);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

// Prints the X server resources held by the clients of process `pidText`, by type and in
// all ("total N"), for leak watches over long runs.
int Resources(const char* pidText) {
    char* end = nullptr;
    const long pid = std::strtol(pidText, &end, 10);
    if (end == pidText || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "x11-probe: bad process id '%s'\n", pidText);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-probe: cannot open the display\n");
        return 1;
    }
    XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
    long ids = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &all, &ids, &values) != Success) {
        std::fprintf(stderr, "x11-probe: the server has no resource extension\n");
        XCloseDisplay(display);
        return 1;
    }
    long total = 0;
    int clients = 0;
    for (long i = 0; i < ids; ++i) {
        if (XResGetClientPid(&values[i]) != pid) {
            continue;
        }
        ++clients;
        int typeCount = 0;
        XResType* types = nullptr;
        if (XResQueryClientResources(display, values[i].spec.client, &typeCount, &types) == 0) {
            continue;
        }
        for (int t = 0; t < typeCount; ++t) {
            char* name = XGetAtomName(display, types[t].resource_type);
            std::printf("%s %u\n", name != nullptr ? name : "?", types[t].count);
            XFree(name);
            total += types[t].count;
        }
        XFree(types);
    }
    XResClientIdsDestroy(ids, values);
    XCloseDisplay(display);
    std::printf("clients %d\ntotal %ld\n", clients, total);
    return clients > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "resources") == 0) {
        return Resources(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "record-clicks") == 0) {
        return RecordClicks(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "screenshot") == 0) {
        return Screenshot(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return Close(argv[2]);
    }
    if (argc == 7 && std::strcmp(argv[1], "window") == 0) {
        return CoverWindow(argv + 2, argv[6], false);
    }
    if (argc == 7 && std::strcmp(argv[1], "popup") == 0) {
        return CoverWindow(argv + 2, argv[6], true);
    }
    std::fprintf(stderr,
                 "usage: x11-probe record-clicks OUT | screenshot OUT.bmp | close WINDOW |\n"
                 "       x11-probe window|popup X Y W H OUT | resources PID\n");
    return 2;
}
