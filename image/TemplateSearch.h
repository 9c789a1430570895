#pragma once

#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "image/Colour.h"
#include "image/CxImage.h"
#include "image/WindowCapture.h"

// The two pixel tests of the screen reader: finding a template picture inside a captured
// rectangle, and counting the pixels of one colour in a rectangle. Main thread only.
namespace screen {

/// The matcher tolerance: the largest difference per colour channel between a template pixel
/// and a captured pixel; 0 (exact) at rest. One process-wide value, read only by the template
/// search. Callers set it right before their searches and back to 0 after the last one, on
/// the main thread only; a search must not run while another caller has it set.
int MatcherTolerance();
void SetMatcherTolerance(int tolerance);

/// Sets the matcher tolerance for a scope and puts 0 back when it ends.
class ScopedMatcherTolerance {
public:
    explicit ScopedMatcherTolerance(int tolerance) { SetMatcherTolerance(tolerance); }
    ~ScopedMatcherTolerance() { SetMatcherTolerance(0); }
    ScopedMatcherTolerance(const ScopedMatcherTolerance&) = delete;
    ScopedMatcherTolerance& operator=(const ScopedMatcherTolerance&) = delete;
};

/// Exhaustive search of `templ` in `picture`. Candidates are the top-left corners taken in
/// row-major order from the picture's top row, left first; the first candidate whose every
/// pixel matches wins and `point` := (x + w / 2, y + h / 2) in the picture's top-left-origin
/// coordinates. Two 24-bit images match per channel within the matcher tolerance; when either
/// has a palette, colours must be exactly equal and the tolerance is not used. False (point
/// unchanged) when nothing matches or the template is larger than the picture.
bool MatchTemplate(const CxImage& picture, const CxImage& templ, platform::Point& point);

/// MatchTemplate of a template id inside a rectangle of a window (inclusive; window
/// coordinates through the window capture, screen coordinates for the desktop window). On
/// success `point` is the centre of the match in the rectangle's coordinates; otherwise it is
/// left unchanged.
bool FindTemplate(const WindowCapture& capture, platform::WindowId window, int templateId,
                  platform::Point& point, const platform::Rect& rect);

/// MatchTemplate of a template id inside a picture; point in the picture's coordinates.
bool FindTemplateInBitmap(const CxImage& bitmap, int templateId, platform::Point& point);

/// Number of pixels in the rectangle (inclusive) whose red, green and blue each lie within
/// [channel - tolerance, channel + tolerance] of the colour (bounds not clipped to 0..255).
/// 0 when nothing could be captured.
int CountColour(const WindowCapture& capture, platform::WindowId window, Colour colour,
                const platform::Rect& rect, int tolerance);

/// The same count over a whole picture.
int CountColourInBitmap(const CxImage& bitmap, Colour colour, int tolerance);

}  // namespace screen
