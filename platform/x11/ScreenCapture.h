#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <string>

#include "platform/Desktop.h"

namespace platform::x11 {

/// Copies screen rectangles of the root window into Image24 pictures. Uses one MIT-SHM
/// segment, kept while the requested size stays the same, and falls back to plain XGetImage
/// for good when shared memory is unavailable (a remote display, a server without the
/// extension) or fails once.
class ScreenCapture {
public:
    /// Largest width or height of one capture; larger requests fail rather than allocate
    /// gigabytes (X drawables themselves end at 32767).
    static constexpr int kMaxSide = 16384;

    ScreenCapture(Display* display, bool useSharedMemory);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    /// Copies width x height pixels from `topLeft` (screen coordinates) into `out`; the part
    /// outside the screen is black. False, with `out` empty and LastError() set, when the
    /// size is not positive or too large, the visual is not 24/32-bit TrueColor, or the
    /// server refused the copy. `out`'s storage is reused when it already has the size.
    bool Capture(Point topLeft, int width, int height, Image24& out);

    /// Whether the next capture goes through shared memory.
    bool UsesSharedMemory() const { return useShm_; }
    /// Why the last capture failed, naming the X call; empty after a success.
    const std::string& LastError() const { return lastError_; }

private:
    enum class CaptureOutcome { Done, Refused };
    CaptureOutcome CaptureClipped(Point topLeft, int width, int height, Image24& out);
    bool RefreshScreenSize();
    bool GrabShm(int x, int y, int width, int height, XImage*& image);
    bool GrabPlain(int x, int y, int width, int height, XImage*& image);
    bool PrepareShmImage(int width, int height);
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
