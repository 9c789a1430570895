#pragma once

#include <map>
#include <string>

#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "image/CxImage.h"
#include "image/WindowCapture.h"

// Capture helpers. Rectangles given here are inclusive on all four sides: (left, top, right,
// bottom) yields right - left + 1 by bottom - top + 1 pixels. Every result is a fresh 24-bit
// image in top-left-origin coordinates of the rectangle (rows stored bottom-up as always).
namespace screen {

/// Copies a rectangle of the screen (screen coordinates). Pixels off the screen are black.
/// False, with `out` empty, for an empty rectangle or a failed capture.
bool CaptureScreenRect(const platform::Desktop& desktop, const platform::Rect& rect,
                       CxImage& out);

/// Copies a rectangle of the screen (screen coordinates) as the window shows it there: read
/// from the window's own contents where the desktop can (Desktop::CaptureWindow), so a part
/// covered by another window still shows the game where the windowing system keeps it.
/// False, with `out` empty, for an empty rectangle, a window that is gone or not shown, or a
/// failed capture.
bool CaptureWindowRect(const platform::Desktop& desktop, platform::WindowId window,
                       const platform::Rect& rect, CxImage& out);

/// Copies a rectangle of a 24-bit picture (coordinates from its top-left corner). Pixels of
/// the rectangle outside the picture are black. False, with `out` empty, for an empty
/// rectangle (right < left or bottom < top), an oversized one or an empty source.
bool CropBitmap(const CxImage& source, const platform::Rect& rect, CxImage& out);

/// For the desktop window: CaptureScreenRect (screen coordinates). For any other window: a
/// crop of the window capture (window coordinates); the window id only selects this path.
bool CaptureRect(const WindowCapture& capture, platform::WindowId window,
                 const platform::Rect& rect, CxImage& out);

/// Draws the outline of a rectangle (coordinates from the picture's top-left corner) in pure
/// green, RGB 0, 255, 0, one pixel wide, clipped to the picture. Changes the picture.
void DrawFrameOnBitmap(CxImage& bitmap, const platform::Rect& rect);

/// Width and height of a picture.
platform::Size BitmapSize(const CxImage& bitmap);

/// Saves a picture as a BMP file; false when the file cannot be written.
bool SaveBitmapFile(const CxImage& bitmap, const std::string& fileName);

/// The template picture of a resource id (157, 166 to 186, 994 to 998): the calibrated one
/// when one is installed, else the built-in one, decoded once from the table built into the
/// program; nullptr for an unknown id. Safe from any thread while no calibration is
/// installed or reset.
const CxImage* LoadTemplate(int resourceId);

/// The built-in template picture of a resource id, whatever calibration is installed.
const CxImage* BuiltInTemplate(int resourceId);

/// Installs a calibrated picture over the built-in template of its id (false, nothing
/// changed, for an id without a built-in template). The caller has checked the picture.
/// Main thread, between reads only: it invalidates pointers LoadTemplate gave for that id.
bool SetCalibratedTemplate(int resourceId, CxImage picture);
/// Puts every built-in template back in force. Main thread, between reads only.
void ClearCalibratedTemplates();
/// The calibrated pictures installed now, by id. Main thread.
std::map<int, CxImage> CalibratedTemplatesInForce();

}  // namespace screen
