#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <string>

#include "platform/Desktop.h"

namespace platform::x11 {

/// Copies screen rectangles into Image24 pictures, either from the root window (what the
/// screen shows) or from one window's own contents. Uses one MIT-SHM segment, kept while the
/// requested size and depth stay the same, and falls back to plain XGetImage for good when
/// shared memory is unavailable (a remote display, a server without the extension) or fails
/// once.
///
/// A window is read from the top-level window that holds it (the window manager's frame, so
/// the decorations come along), by the first of these sources that works for it:
///   - CompositePixmap: the Composite extension's pixmap of the window, where a compositing manager
///     (or rootless XWayland, which redirects every top-level window) keeps the window off
///     screen; its covered parts and the parts past the screen's edges are read too.
///   - WindowContents: the window itself. The server answers only for the part on the screen, and
///     parts covered by another window show that window (X keeps no contents for them).
///   - RootWindow: the screen through the root window, as Capture does; only for a window whose
///     own contents cannot be read (a visual other than 24/32-bit TrueColor, a server that
///     refuses both reads above).
/// The choice is made once per window, by a read that succeeds, and made again after an X
/// error; a read that fails never hands out the previous picture or a black one.
class ScreenCapture {
public:
    /// Largest width or height of one capture; larger requests fail rather than allocate
    /// gigabytes (X drawables themselves end at 32767).
    static constexpr int kMaxSide = 16384;
    /// Rectangles of fewer pixels are read with plain XGetImage, leaving the shared segment
    /// to the large reads (64 KB of server pixels).
    static constexpr long kShmMinPixels = 16384;

    ScreenCapture(Display* display, bool useSharedMemory);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    /// Copies width x height pixels from `topLeft` (screen coordinates) into `out`; the part
    /// outside the screen is black. False, with `out` empty and LastError() set, when the
    /// size is not positive or too large, the visual is not 24/32-bit TrueColor, or the
    /// server refused the copy. `out`'s storage is reused when it already has the size.
    bool Capture(Point topLeft, int width, int height, Image24& out);

    /// Where a window's pixels come from (see above); NotChosen before a window has been read.
    enum class Source { NotChosen, CompositePixmap, WindowContents, RootWindow };

    /// Copies the screen rectangle width x height at `topLeft` as `window` itself shows it:
    /// the rectangle is translated into the coordinates of the window's top-level window and
    /// read from the source chosen for it (see above). Pixels of the rectangle outside that
    /// window, or outside the screen when the source is WindowContents or RootWindow, are
    /// black. False, with `out` empty and LastError() set, when the window is gone or not
    /// shown (no frame), the size is not positive or too large, or every source failed.
    bool CaptureWindow(Window window, Point topLeft, int width, int height, Image24& out);
    /// The source chosen for `window`; NotChosen when it has not been read or its choice was
    /// dropped after an error.
    Source SourceFor(Window window) const;

    /// Whether the next capture goes through shared memory.
    bool UsesSharedMemory() const { return useShm_; }
    /// Why the last capture failed, naming the X call; empty after a success.
    const std::string& LastError() const { return lastError_; }

private:
    enum class CaptureOutcome { Done, Refused };
    /// The top-level window a window is read from, and where it is now.
    struct Frame {
        Window window = 0;
        Visual* visual = nullptr;
        int depth = 0;
        Rect inside{};  ///< screen rectangle inside the border, right and bottom exclusive
        int border = 0;
    };
    /// What the last window read chose.
    struct Choice {
        Window window = 0;
        Window frame = 0;
        Source source = Source::NotChosen;
    };
    enum class Located { Shown, NotShown, Gone };

    bool CheckSize(int width, int height, Image24& out);
    CaptureOutcome CaptureClipped(Point topLeft, int width, int height, Image24& out);
    bool RefreshScreenSize();
    Window FrameOf(Window window, bool& gone);
    Located Locate(Window frame, Frame& where);
    bool ReadFrame(const Frame& frame, Source source, Point topLeft, int width, int height,
                   Image24& out);
    bool GrabShm(Drawable drawable, Visual* visual, int depth, int x, int y, int width, int height,
                 XImage*& image);
    bool GrabPlain(Drawable drawable, int x, int y, int width, int height, XImage*& image);
    bool Grab(Drawable drawable, Visual* visual, int depth, int x, int y, int width, int height,
              XImage*& image);
    bool PrepareShmImage(Visual* visual, int depth, int width, int height);
    bool AttachShmSegment(std::size_t bytes);
    void ReleaseShmImage();
    void ReleaseShm();
    void DisableShm(const std::string& why);

    Display* display_;
    Window root_;
    Visual* visual_;
    int depth_;
    bool visualUsable_ = false;
    bool screenKnown_ = false;
    long screenWidth_ = 0;
    long screenHeight_ = 0;
    bool useShm_ = false;
    bool hasComposite_ = false;
    Choice choice_;
    XShmSegmentInfo shmInfo_{};
    XImage* shmImage_ = nullptr;
    /// Bytes of the attached segment: the largest capture so far. Captures of other sizes
    /// reuse it, so reading the window and then a small rectangle does not cost a new segment
    /// (and its page faults) each time.
    std::size_t shmCapacity_ = 0;
    bool shmAttached_ = false;
    bool shmRemoved_ = false;
    std::string lastError_;
};

/// Converts a ZPixmap XImage region into rows of `out` (already sized): image pixel (0,0)
/// lands at picture column `column`, picture row `row` (top-down); other bytes are untouched.
/// Uses a fast path for the usual 32-bit little-endian 0xff0000/0xff00/0xff layout and the
/// visual's channel masks otherwise.
void ConvertXImage(const XImage& image, const Visual& visual, int column, int row,
                   Image24& out);

}  // namespace platform::x11
