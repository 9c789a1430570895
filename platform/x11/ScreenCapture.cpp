#include "platform/x11/ScreenCapture.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/x11/XErrorTrap.h"

namespace platform::x11 {

namespace {

int StrideFor(int width) { return (width * 3 + 3) / 4 * 4; }

// One channel of a pixel value scaled to 8 bits, whatever the width of its mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    if (bits >= 8) {
        return static_cast<std::uint8_t>(value >> (bits - 8));
    }
    const unsigned long maximum = (1UL << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

bool IsCommonLayout(const XImage& image, const Visual& visual) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           std::endian::native == std::endian::little && visual.red_mask == 0xff0000 &&
           visual.green_mask == 0xff00 && visual.blue_mask == 0xff;
}

// B,G,R,X bytes to B,G,R: four pixels at a time as three 32-bit words, which the compiler
// keeps in registers.
void ConvertRowPortable(const std::uint8_t* source, std::uint8_t* target, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        std::uint32_t p[4];
        std::memcpy(p, source, sizeof p);
        const std::uint32_t words[3] = {
            (p[0] & 0xffffffU) | (p[1] << 24),
            ((p[1] >> 8) & 0xffffU) | (p[2] << 16),
            ((p[2] >> 16) & 0xffU) | (p[3] << 8),
        };
        std::memcpy(target, words, sizeof words);
        source += 16;
        target += 12;
    }
    for (; x < width; ++x) {
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        source += 4;
        target += 3;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same with SSSE3 byte shuffles, sixteen pixels per step: this loop is the client's
// whole share of a capture, and the portable one runs at a tenth of memcpy speed.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const std::uint8_t* source,
                                                      std::uint8_t* target, int width) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), pack);
        const __m128i b = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16)), pack);
        const __m128i c = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32)), pack);
        const __m128i d = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 48)), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
        source += 64;
        target += 48;
    }
    ConvertRowPortable(source, target, width - x);
}

using RowConverter = void (*)(const std::uint8_t*, std::uint8_t*, int);
RowConverter ChooseRowConverter() {
    return __builtin_cpu_supports("ssse3") ? ConvertRowSsse3 : ConvertRowPortable;
}
#else
using RowConverter = void (*)(const std::uint8_t*, std::uint8_t*, int);
RowConverter ChooseRowConverter() { return ConvertRowPortable; }
#endif

}  // namespace

void ConvertXImage(const XImage& image, const Visual& visual, int column, int row,
                   Image24& out) {
    static const RowConverter convertRow = ChooseRowConverter();
    const bool common = IsCommonLayout(image, visual);
    for (int y = 0; y < image.height; ++y) {
        // Rows are stored bottom-up: picture row r lives in stored row height - 1 - r.
        std::uint8_t* target =
            out.bits.data() + static_cast<std::size_t>(out.height - 1 - (row + y)) * out.stride +
            static_cast<std::size_t>(column) * 3;
        if (common) {
            const auto* source = reinterpret_cast<const std::uint8_t*>(image.data) +
                                 static_cast<std::size_t>(y) * image.bytes_per_line;
            convertRow(source, target, image.width);
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            // XGetPixel handles every depth, bit order and byte order XImage can describe.
            const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
            target[0] = Channel(pixel, visual.blue_mask);
            target[1] = Channel(pixel, visual.green_mask);
            target[2] = Channel(pixel, visual.red_mask);
            target += 3;
        }
    }
}

ScreenCapture::ScreenCapture(Display* display, bool useSharedMemory)
    : display_(display),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))) {
    visualUsable_ = visual_->c_class == TrueColor && (depth_ == 24 || depth_ == 32);
    useShm_ = useSharedMemory && XShmQueryExtension(display_) == True;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // NameWindowPixmap came with version 0.2.
    hasComposite_ = XCompositeQueryExtension(display_, &eventBase, &errorBase) == True &&
                    XCompositeQueryVersion(display_, &major, &minor) != 0 &&
                    (major > 0 || minor >= 2);
    shmInfo_.shmid = -1;
}

ScreenCapture::~ScreenCapture() { ReleaseShm(); }

bool ScreenCapture::CheckSize(int width, int height, Image24& out) {
    if (width <= 0 || height <= 0) {
        lastError_ =
            "capture size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
    } else if (width > kMaxSide || height > kMaxSide) {
        lastError_ = "capture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " exceeds " + std::to_string(kMaxSide);
    } else {
        return true;
    }
    out = Image24{};
    return false;
}

bool ScreenCapture::Capture(Point topLeft, int width, int height, Image24& out) {
    auto fail = [&](std::string why) {
        lastError_ = std::move(why);
        out = Image24{};
        return false;
    };
    if (!CheckSize(width, height, out)) {
        return false;
    }
    if (!visualUsable_) {
        return fail("screen visual is not 24/32-bit TrueColor (depth " +
                    std::to_string(depth_) + ")");
    }
    // The screen size is remembered, which saves a round trip per capture. A rectangle that
    // reaches past it asks again (the screen may have grown); one that the server refuses
    // asks again and retries once (it may have shrunk).
    bool refreshed = false;
    if (!screenKnown_ || static_cast<long>(topLeft.x) + width > screenWidth_ ||
        static_cast<long>(topLeft.y) + height > screenHeight_) {
        if (!RefreshScreenSize()) {
            return fail(lastError_);
        }
        refreshed = true;
    }
    for (;;) {
        const CaptureOutcome outcome = CaptureClipped(topLeft, width, height, out);
        if (outcome == CaptureOutcome::Done) {
            lastError_.clear();
            return true;
        }
        if (refreshed || !RefreshScreenSize()) {
            return fail(lastError_);
        }
        refreshed = true;
    }
}

bool ScreenCapture::RefreshScreenSize() {
    Window rootReturn = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XErrorTrap trap(display_);
    const Status status =
        XGetGeometry(display_, root_, &rootReturn, &x, &y, &width, &height, &border, &depth);
    if (trap.Finish() != 0 || status == 0) {
        lastError_ = trap.Finish() != 0 ? trap.Describe("XGetGeometry")
                                        : "XGetGeometry of the root window failed";
        return false;
    }
    screenWidth_ = width;
    screenHeight_ = height;
    screenKnown_ = true;
    return true;
}

ScreenCapture::CaptureOutcome ScreenCapture::CaptureClipped(Point topLeft, int width,
                                                            int height, Image24& out) {
    out.width = width;
    out.height = height;
    out.stride = StrideFor(width);
    out.bits.resize(static_cast<std::size_t>(out.stride) * height);

    // Long arithmetic: topLeft + width may pass INT_MAX.
    const long left = std::max<long>(topLeft.x, 0);
    const long top = std::max<long>(topLeft.y, 0);
    const long right = std::min<long>(static_cast<long>(topLeft.x) + width, screenWidth_);
    const long bottom = std::min<long>(static_cast<long>(topLeft.y) + height, screenHeight_);
    const bool anyOnScreen = left < right && top < bottom;
    const bool whollyOnScreen = anyOnScreen && left == topLeft.x && top == topLeft.y &&
                                right - left == width && bottom - top == height;
    if (!whollyOnScreen) {
        std::fill(out.bits.begin(), out.bits.end(), std::uint8_t{0});
    } else if (out.stride != width * 3) {
        // The padding bytes at the end of each row are not written by the conversion.
        for (int y = 0; y < height; ++y) {
            std::memset(out.bits.data() + static_cast<std::size_t>(y) * out.stride + width * 3,
                        0, static_cast<std::size_t>(out.stride - width * 3));
        }
    }
    if (!anyOnScreen) {
        return CaptureOutcome::Done;
    }

    const int grabX = static_cast<int>(left);
    const int grabY = static_cast<int>(top);
    const int grabWidth = static_cast<int>(right - left);
    const int grabHeight = static_cast<int>(bottom - top);
    XImage* image = nullptr;
    if (!Grab(root_, visual_, depth_, grabX, grabY, grabWidth, grabHeight, image)) {
        return CaptureOutcome::Refused;
    }
    ConvertXImage(*image, *visual_, grabX - topLeft.x, grabY - topLeft.y, out);
    if (image != shmImage_) {
        XDestroyImage(image);
    }
    return CaptureOutcome::Done;
}

ScreenCapture::Source ScreenCapture::SourceFor(Window window) const {
    return choice_.window == window ? choice_.source : Source::NotChosen;
}

bool ScreenCapture::CaptureWindow(Window window, Point topLeft, int width, int height,
                                  Image24& out) {
    if (!CheckSize(width, height, out)) {
        return false;
    }
    auto fail = [&] {
        out = Image24{};
        return false;
    };
    if (window == 0 || window == root_) {
        lastError_ = "no window to read";
        return fail();
    }
    // The window itself first: a window manager may keep the frame of a window that has
    // gone for a while (to fade it out), and its pixmap then holds the last picture.
    Frame frame;
    switch (Locate(window, frame)) {
        case Located::Gone:
            choice_ = Choice{};
            return fail();
        case Located::NotShown:
            // Nothing of an unmapped window is on the screen; its last pixmap would be stale.
            return fail();
        case Located::Shown:
            break;
    }
    // The frame the window was read from last time, unless it has gone (a window manager
    // that reparented the window, or ended).
    // A window nothing reparented is its own frame, located just above.
    bool known = choice_.window == window && choice_.source != Source::NotChosen &&
                 (choice_.frame == window || Locate(choice_.frame, frame) == Located::Shown);
    if (known && ReadFrame(frame, choice_.source, topLeft, width, height, out)) {
        return true;
    }
    // First read of this window, or its source failed (a compositing manager that stopped
    // or started, a window that left the screen): choose again.
    choice_ = Choice{};
    bool gone = false;
    const Window frameWindow = FrameOf(window, gone);
    if (gone || (frameWindow != window && Locate(frameWindow, frame) != Located::Shown)) {
        return fail();
    }
    std::string why;
    for (const Source source :
         {Source::CompositePixmap, Source::WindowContents, Source::RootWindow}) {
        if (ReadFrame(frame, source, topLeft, width, height, out)) {
            choice_ = Choice{window, frame.window, source};
            return true;
        }
        why += (why.empty() ? "" : "; ") + lastError_;
        // A window that vanished between two reads is not read through the root window.
        Frame now;
        if (Locate(window, now) != Located::Shown ||
            Locate(frame.window, frame) != Located::Shown) {
            break;
        }
    }
    lastError_ = why;
    return fail();
}

Window ScreenCapture::FrameOf(Window window, bool& gone) {
    // The ancestor just below the root: the window manager's frame, or the window itself
    // when nothing reparented it. Bounded, like every walk of the tree.
    constexpr int kMaxDepth = 64;
    Window current = window;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XErrorTrap trap(display_);
        const Status status =
            XQueryTree(display_, current, &rootReturn, &parent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        if (trap.Finish() != 0 || status == 0) {
            lastError_ = trap.Finish() != 0 ? trap.Describe("XQueryTree")
                                            : "XQueryTree failed: the window is gone";
            gone = true;
            return 0;
        }
        if (parent == rootReturn || parent == 0) {
            return current;
        }
        current = parent;
    }
    return current;
}

ScreenCapture::Located ScreenCapture::Locate(Window frame, Frame& where) {
    XWindowAttributes attributes{};
    XErrorTrap trap(display_);
    const Status status = XGetWindowAttributes(display_, frame, &attributes);
    if (trap.Finish() != 0 || status == 0) {
        lastError_ = trap.Finish() != 0 ? trap.Describe("XGetWindowAttributes")
                                        : "XGetWindowAttributes failed: the window is gone";
        return Located::Gone;
    }
    if (attributes.map_state != IsViewable) {
        lastError_ = "the window is not shown";
        return Located::NotShown;
    }
    // A frame is a child of the root, so its position is in screen coordinates.
    where.window = frame;
    where.visual = attributes.visual;
    where.depth = attributes.depth;
    where.border = attributes.border_width;
    where.inside = {attributes.x + attributes.border_width, attributes.y + attributes.border_width,
                    attributes.x + attributes.border_width + attributes.width,
                    attributes.y + attributes.border_width + attributes.height};
    return Located::Shown;
}

bool ScreenCapture::ReadFrame(const Frame& frame, Source source, Point topLeft, int width,
                              int height, Image24& out) {
    if (source == Source::RootWindow) {
        return Capture(topLeft, width, height, out);
    }
    const bool usable = frame.visual != nullptr && frame.visual->c_class == TrueColor &&
                        (frame.depth == 24 || frame.depth == 32);
    if (!usable) {
        lastError_ =
            "window visual is not 24/32-bit TrueColor (depth " + std::to_string(frame.depth) + ")";
        return false;
    }
    if (source == Source::CompositePixmap && !hasComposite_) {
        lastError_ = "no Composite extension";
        return false;
    }
    // The part of the rectangle the window covers; for a window read also only the part on
    // the screen, the only part the server answers for.
    long left = std::max<long>(topLeft.x, frame.inside.left);
    long top = std::max<long>(topLeft.y, frame.inside.top);
    long right = std::min<long>(static_cast<long>(topLeft.x) + width, frame.inside.right);
    long bottom = std::min<long>(static_cast<long>(topLeft.y) + height, frame.inside.bottom);
    if (source == Source::WindowContents) {
        // Asked again when the window reaches past the size known: the screen may have grown.
        if ((!screenKnown_ || right > screenWidth_ || bottom > screenHeight_) &&
            !RefreshScreenSize()) {
            return false;
        }
        left = std::max<long>(left, 0);
        top = std::max<long>(top, 0);
        right = std::min<long>(right, screenWidth_);
        bottom = std::min<long>(bottom, screenHeight_);
    }
    out.width = width;
    out.height = height;
    out.stride = StrideFor(width);
    out.bits.resize(static_cast<std::size_t>(out.stride) * height);
    const bool whole =
        left == topLeft.x && top == topLeft.y && right - left == width && bottom - top == height;
    if (!whole) {
        std::fill(out.bits.begin(), out.bits.end(), std::uint8_t{0});
    } else if (out.stride != width * 3) {
        for (int y = 0; y < height; ++y) {
            std::memset(out.bits.data() + static_cast<std::size_t>(y) * out.stride + width * 3, 0,
                        static_cast<std::size_t>(out.stride - width * 3));
        }
    }
    if (left >= right || top >= bottom) {
        return true;  // the rectangle holds nothing of the window
    }

    Drawable drawable = frame.window;
    // A window pixmap includes the border; a window's own coordinates start inside it.
    int offset = 0;
    if (source == Source::CompositePixmap) {
        XErrorTrap trap(display_);
        const Pixmap pixmap = XCompositeNameWindowPixmap(display_, frame.window);
        if (trap.Finish() != 0) {
            // BadMatch: nothing redirects this window, so it has no pixmap of its own.
            lastError_ = trap.Describe("XCompositeNameWindowPixmap");
            return false;
        }
        drawable = pixmap;
        offset = frame.border;
    }
    const int grabX = static_cast<int>(left - frame.inside.left) + offset;
    const int grabY = static_cast<int>(top - frame.inside.top) + offset;
    XImage* image = nullptr;
    const bool grabbed =
        Grab(drawable, frame.visual, frame.depth, grabX, grabY, static_cast<int>(right - left),
             static_cast<int>(bottom - top), image);
    if (source == Source::CompositePixmap) {
        XFreePixmap(display_, drawable);
    }
    if (!grabbed) {
        return false;
    }
    ConvertXImage(*image, *frame.visual, static_cast<int>(left - topLeft.x),
                  static_cast<int>(top - topLeft.y), out);
    if (image != shmImage_) {
        XDestroyImage(image);
    }
    return true;
}

bool ScreenCapture::Grab(Drawable drawable, Visual* visual, int depth, int x, int y, int width,
                         int height, XImage*& image) {
    // A small rectangle (a click's fresh look) goes by plain XGetImage: through the one
    // segment it would replace the segment of the whole-window reads it alternates with, and
    // each new segment costs its creation and a page fault per page on both sides.
    const bool small = static_cast<long>(width) * height < kShmMinPixels;
    if (useShm_ && !small && GrabShm(drawable, visual, depth, x, y, width, height, image)) {
        return true;
    }
    return GrabPlain(drawable, x, y, width, height, image);
}

bool ScreenCapture::GrabShm(Drawable drawable, Visual* visual, int depth, int x, int y, int width,
                            int height, XImage*& image) {
    if (!PrepareShmImage(visual, depth, width, height)) {
        return false;
    }
    XErrorTrap trap(display_);
    const Bool status = XShmGetImage(display_, drawable, shmImage_, x, y, AllPlanes);
    const int error = trap.Finish();
    if (error == BadMatch || error == BadDrawable || error == BadWindow) {
        // The rectangle is not on the screen (any more), the window is not redirected or has
        // just gone: not a fault of shared memory.
        lastError_ = trap.Describe("XShmGetImage");
        return false;
    }
    if (error != 0 || status != True) {
        DisableShm(error != 0 ? trap.Describe("XShmGetImage") : "XShmGetImage failed");
        return false;
    }
    image = shmImage_;
    return true;
}

bool ScreenCapture::GrabPlain(Drawable drawable, int x, int y, int width, int height,
                              XImage*& image) {
    XErrorTrap trap(display_);
    image = XGetImage(display_, drawable, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (trap.Finish() != 0 || image == nullptr) {
        if (image != nullptr) {
            XDestroyImage(image);
            image = nullptr;
        }
        lastError_ = trap.Finish() != 0 ? trap.Describe("XGetImage") : "XGetImage failed";
        return false;
    }
    return true;
}

bool ScreenCapture::PrepareShmImage(Visual* visual, int depth, int width, int height) {
    if (shmImage_ != nullptr && shmImage_->width == width && shmImage_->height == height &&
        shmImage_->depth == depth) {
        return true;
    }
    // The image header is client-side only; the segment behind it is kept while it is big
    // enough.
    ReleaseShmImage();
    shmImage_ =
        XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shmInfo_,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (shmImage_ == nullptr) {
        DisableShm("XShmCreateImage failed");
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(shmImage_->bytes_per_line) * height;
    if (!shmAttached_ || bytes > shmCapacity_) {
        if (!AttachShmSegment(bytes)) {
            return false;
        }
    }
    shmImage_->data = shmInfo_.shmaddr;
    return true;
}

bool ScreenCapture::AttachShmSegment(std::size_t bytes) {
    // Drops the old segment but keeps the image header, which only points at shmInfo_.
    XImage* header = shmImage_;
    shmImage_ = nullptr;
    ReleaseShm();
    shmImage_ = header;
    shmInfo_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmInfo_.shmid < 0) {
        DisableShm(std::string("shmget failed: ") + std::strerror(errno));
        return false;
    }
    void* address = shmat(shmInfo_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        DisableShm(std::string("shmat failed: ") + std::strerror(errno));
        return false;
    }
    shmInfo_.shmaddr = static_cast<char*>(address);
    shmInfo_.readOnly = False;
    XErrorTrap trap(display_);
    XShmAttach(display_, &shmInfo_);
    if (trap.Finish() != 0) {
        // A remote server cannot map our memory: BadAccess.
        DisableShm(trap.Describe("XShmAttach"));
        return false;
    }
    shmAttached_ = true;
    shmCapacity_ = bytes;
    // Marked for removal at once, so the segment disappears with the process even if it
    // dies without running ReleaseShm; it stays usable while attached.
    shmctl(shmInfo_.shmid, IPC_RMID, nullptr);
    shmRemoved_ = true;
    return true;
}

void ScreenCapture::ReleaseShmImage() {
    if (shmImage_ != nullptr) {
        shmImage_->data = nullptr;  // the segment is not XDestroyImage's to free
        XDestroyImage(shmImage_);
        shmImage_ = nullptr;
    }
}

void ScreenCapture::ReleaseShm() {
    if (shmAttached_) {
        XErrorTrap trap(display_);
        XShmDetach(display_, &shmInfo_);
        trap.Finish();
        shmAttached_ = false;
    }
    ReleaseShmImage();
    if (shmInfo_.shmid >= 0 && !shmRemoved_) {
        // Before detaching: once detached, the id may already name someone else's segment.
        shmctl(shmInfo_.shmid, IPC_RMID, nullptr);
    }
    if (shmInfo_.shmaddr != nullptr) {
        shmdt(shmInfo_.shmaddr);
    }
    shmInfo_ = XShmSegmentInfo{};
    shmInfo_.shmid = -1;
    shmRemoved_ = false;
    shmCapacity_ = 0;
}

void ScreenCapture::DisableShm(const std::string& why) {
    ReleaseShm();
    useShm_ = false;
    lastError_ = why;
}

}  // namespace platform::x11
