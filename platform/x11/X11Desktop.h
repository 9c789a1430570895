#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Desktop.h"

// Xlib's own handle type, declared here so that including this header does not bring in
// Xlib's macros (None, Bool, Status, ...), which clash with Qt and GoogleTest.
struct _XDisplay;

namespace platform::x11 {

class ScreenCapture;

/// The real desktop on X11, through one Xlib connection of its own: EWMH when a window
/// manager provides it, the plain window tree otherwise; XTest for input; MIT-SHM capture.
///
/// Window ids are X window ids. Under a reparenting window manager the ids handed out are the
/// client windows, never the frames: TopLevelWindows lists clients, OuterRect adds the frame
/// through _NET_FRAME_EXTENTS, and Parent of a managed client (one with WM_STATE) is the
/// root, so climbing parents from any window inside a client stops at the client.
///
/// Input goes through XTest as physical buttons (Left 1, Middle 2, Right 3); the server's
/// pointer mapping turns them into logical ones, exactly as for a real mouse. IsButtonDown
/// reads the logical state from XQueryPointer and maps it back through XGetPointerMapping.
///
/// X errors caused by a window that vanished mid-call make that call answer "none"
/// (XErrorTrap); a lost connection prints one line and ends the program (exit status 1).
/// Used from one thread only.
class X11Desktop final : public Desktop {
public:
    struct Options {
        /// Capture through MIT-SHM when the server allows it (falls back by itself).
        bool useSharedMemory = true;
    };

    /// Connects to `displayName` (nullptr or empty: $DISPLAY). Null, with `error` naming
    /// what failed, when the display cannot be opened.
    static std::unique_ptr<X11Desktop> Open(const char* displayName, std::string& error);
    static std::unique_ptr<X11Desktop> Open(const char* displayName, Options options,
                                            std::string& error);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::vector<WindowId> TopLevelWindows() const override;
    bool IsWindow(WindowId window) const override;
    bool IsVisible(WindowId window) const override;
    bool IsMinimised(WindowId window) const override;
    std::string ClassName(WindowId window) const override;
    std::string InstanceName(WindowId window) const override;
    std::string Title(WindowId window) const override;
    WindowKind Kind(WindowId window) const override;
    std::optional<Rect> OuterRect(WindowId window) const override;
    std::optional<Point> ClientOrigin(WindowId window) const override;
    WindowId Parent(WindowId window) const override;
    WindowId DesktopWindow() const override;
    WindowId WindowAt(Point screen) const override;
    std::vector<WindowId> Descendants(WindowId window) const override;
    WindowId Foreground() const override;
    bool BringToFront(WindowId window) override;
    bool MoveWindow(WindowId window, const Rect& outer) override;
    bool IsOwnWindow(WindowId window) const override;

    bool Capture(Point topLeft, int width, int height, Image24& out) const override;
    /// Reads the window's own contents (ScreenCapture::CaptureWindow): the Composite pixmap of
    /// its top-level window where it is redirected, the window itself otherwise, the screen
    /// only where neither can be read.
    bool CaptureWindow(WindowId window, Point topLeft, int width, int height,
                       Image24& out) const override;

    /// False without XTEST, and where no pointer device but XTEST's own exists: XWayland
    /// with no seat from its compositor ends itself on the first synthesised event.
    bool CanSendInput() const override;
    void MovePointer(Point screen) override;
    void SendButton(MouseButton button, bool down) override;
    void BeginExclusive() override;
    void EndExclusive() override;
    void SendKey(Key key, bool down) override;
    Point CursorPos() const override;
    bool IsButtonDown(MouseButton button) const override;
    bool IsAnyButtonDown() const override;
    bool ButtonsSwapped() const override;
    Size ScreenSize() const override;
    int Dpi() const override;

    /// The process that says it owns `window` (_NET_WM_PID); nullopt when the window has no
    /// such property or is gone.
    std::optional<long> ProcessOf(WindowId window) const;

    // --- diagnostics -----------------------------------------------------------------------
    /// The last failure, naming the X call (e.g. "XGetWindowAttributes: BadWindow ...").
    const std::string& LastError() const { return lastError_; }
    /// X errors on this connection that no call was waiting for; 0 in a sound run.
    std::uint64_t UnexpectedErrors() const;
    /// Whether captures currently go through shared memory.
    bool UsesSharedMemory() const;
    /// Where the window's pixels came from at its last CaptureWindow: "pixmap", "window",
    /// "root", or "" when it has not been read since its last failure.
    std::string CaptureSource(WindowId window) const;
    /// Whether an EWMH window manager is running right now.
    bool HasWindowManager() const;

    /// Largest number of windows read from one list or walk.
    static constexpr int kMaxWindows = 4096;
    /// Deepest window nesting followed by WindowAt, Descendants and the client search.
    static constexpr int kMaxTreeDepth = 64;
    /// Longest title or class read, in bytes.
    static constexpr long kMaxTextBytes = 65536;

private:
    // Xlib's Window and Atom, without its header.
    using XWindow = unsigned long;
    using XAtom = unsigned long;
    struct Atoms;
    struct Attributes;
    enum class Lookup { Found, Missing, Gone };

    X11Desktop(_XDisplay* display, Options options);

    std::optional<Attributes> GetAttributes(XWindow window, const char* purpose) const;
    Lookup ReadProperty(XWindow window, XAtom property, XAtom type, long maxBytes,
                        XAtom& actualType, int& format, std::vector<unsigned char>& bytes) const;
    Lookup ReadCardinals(XWindow window, XAtom property, XAtom type, long maxCount,
                         std::vector<unsigned long>& values) const;
    Lookup ReadText(XWindow window, XAtom property, std::string& text) const;
    /// WM_CLASS as {instance, class}, UTF-8; both empty when gone, unset or malformed.
    std::pair<std::string, std::string> ClassHint(WindowId window) const;
    std::optional<std::vector<XWindow>> Children(XWindow window) const;
    std::optional<XWindow> TreeParent(XWindow window) const;
    bool IsManagedClient(XWindow window) const;
    XWindow FindClient(XWindow frame) const;
    XWindow TopLevelOf(XWindow window) const;
    std::optional<unsigned> PhysicalButtonMask(MouseButton button) const;
    static std::optional<unsigned> PhysicalButtonMask(MouseButton button,
                                                      const unsigned char* map, int count);
    /// The pointer's root position and the core button/modifier state, from XQueryPointer.
    struct PointerState {
        Point root;
        unsigned mask = 0;
    };
    PointerState QueryPointer() const;
    void SendClientMessage(XWindow window, XAtom type, const long (&data)[5]) const;
    void Remember(std::string error) const;

    _XDisplay* display_;
    XWindow root_;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<ScreenCapture> capture_;
    bool hasXTest_ = false;
    mutable std::string lastError_;
    /// The window manager's check window as last found (None: ask the root).
    mutable unsigned long wmCheckWindow_ = 0;
};

}  // namespace platform::x11
