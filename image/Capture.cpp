#include "image/Capture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "res/EmbeddedTemplates.h"

namespace screen {

namespace {

// The frame colour of search outlines: pure green, which no template contains.
constexpr Colour kSearchFrameColour = MakeColour(0, 255, 0);

bool RectSize(const platform::Rect& rect, int& width, int& height) {
    const long long w = static_cast<long long>(rect.right) - rect.left + 1;
    const long long h = static_cast<long long>(rect.bottom) - rect.top + 1;
    if (w <= 0 || h <= 0 || w > CxImage::kMaxSide || h > CxImage::kMaxSide) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Captures width x height into `out` by `capture`. The rows of the image being replaced are
// captured into: the window is read every half second at the same size, and fresh rows would
// be allocated, cleared and faulted in each time.
template <typename CaptureFunction>
bool CaptureInto(const platform::Rect& rect, CxImage& out, CaptureFunction capture) {
    int width = 0;
    int height = 0;
    if (!RectSize(rect, width, height)) {
        out.Destroy();
        return false;
    }
    platform::Image24 shot = out.ReleaseBitmap();
    if (!capture(width, height, shot) || shot.width != width || shot.height != height) {
        out.Destroy();
        return false;
    }
    return out.CreateFromBitmap(std::move(shot));
}

}  // namespace

bool CaptureScreenRect(const platform::Desktop& desktop, const platform::Rect& rect,
                       CxImage& out) {
    return CaptureInto(rect, out, [&](int width, int height, platform::Image24& shot) {
        return desktop.Capture({rect.left, rect.top}, width, height, shot);
    });
}

bool CaptureWindowRect(const platform::Desktop& desktop, platform::WindowId window,
                       const platform::Rect& rect, CxImage& out) {
    return CaptureInto(rect, out, [&](int width, int height, platform::Image24& shot) {
        return desktop.CaptureWindow(window, {rect.left, rect.top}, width, height, shot);
    });
}

bool CropBitmap(const CxImage& source, const platform::Rect& rect, CxImage& out) {
    int width = 0;
    int height = 0;
    if (!source.IsValid() || !RectSize(rect, width, height) ||
        static_cast<long long>(width) * height > CxImage::kMaxPixels) {
        out.Destroy();
        return false;
    }
    if (out.Create(width, height, 24, kCxImageTypeNone) == nullptr) {
        return false;
    }
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    // Columns of the rectangle that lie on the source.
    const int firstX = std::max(rect.left, 0);
    const int lastX = std::min(rect.right, sourceWidth - 1);
    const bool indexed = source.HasPalette();
    for (int oy = 0; oy < height; ++oy) {
        std::uint8_t* dst = out.RowPointer(height - 1 - oy);
        std::memset(dst, 0, static_cast<std::size_t>(out.Stride()));
        const long long sy = static_cast<long long>(rect.top) + oy;
        if (sy < 0 || sy >= sourceHeight || firstX > lastX) {
            continue;
        }
        const int storedRow = sourceHeight - 1 - static_cast<int>(sy);
        if (!indexed) {
            const std::uint8_t* src = source.RowPointer(storedRow);
            std::memcpy(dst + static_cast<std::size_t>(firstX - rect.left) * 3,
                        src + static_cast<std::size_t>(firstX) * 3,
                        static_cast<std::size_t>(lastX - firstX + 1) * 3);
        } else {
            for (int x = firstX; x <= lastX; ++x) {
                const RgbQuad colour = source.PixelColor(x, storedRow);
                std::uint8_t* pixel = dst + static_cast<std::size_t>(x - rect.left) * 3;
                pixel[0] = colour.blue;
                pixel[1] = colour.green;
                pixel[2] = colour.red;
            }
        }
    }
    return true;
}

bool CaptureRect(const WindowCapture& capture, platform::WindowId window,
                 const platform::Rect& rect, CxImage& out) {
    if (window != platform::kNoWindow && window == capture.Desktop().DesktopWindow()) {
        return CaptureScreenRect(capture.Desktop(), rect, out);
    }
    return CropBitmap(capture.Image(), rect, out);
}

void DrawFrameOnBitmap(CxImage& bitmap, const platform::Rect& rect) {
    if (!bitmap.IsValid()) {
        return;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const int left = std::min(rect.left, rect.right);
    const int right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom);
    const int bottom = std::max(rect.top, rect.bottom);
    auto plot = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            bitmap.SetPixel(x, height - 1 - y, kSearchFrameColour);
        }
    };
    // Only the part of each side that lies on the picture is walked.
    for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
        plot(x, top);
        plot(x, bottom);
    }
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y) {
        plot(left, y);
        plot(right, y);
    }
}

platform::Size BitmapSize(const CxImage& bitmap) {
    return platform::Size{bitmap.Width(), bitmap.Height()};
}

bool SaveBitmapFile(const CxImage& bitmap, const std::string& fileName) {
    CxImage image = bitmap;
    return image.Save(fileName, kCxImageTypeBmp);
}

namespace {

/// Calibrated templates by id; a node's picture stays put until it is replaced or cleared.
std::map<int, CxImage>& CalibratedTemplates() {
    static std::map<int, CxImage> calibrated;
    return calibrated;
}

}  // namespace

const CxImage* BuiltInTemplate(int resourceId) {
    struct Decoded {
        int id;
        CxImage image;
    };
    // Decoded once; read-only afterwards, so any thread may search with the templates.
    static const std::vector<Decoded> templates = [] {
        std::vector<Decoded> list;
        for (const res::EmbeddedBitmap& entry : res::EmbeddedTemplates()) {
            CxImage image;
            if (image.Decode({entry.bytes, entry.size})) {
                list.push_back({entry.id, std::move(image)});
            }
        }
        return list;
    }();
    for (const Decoded& entry : templates) {
        if (entry.id == resourceId) {
            return &entry.image;
        }
    }
    return nullptr;
}

const CxImage* LoadTemplate(int resourceId) {
    const std::map<int, CxImage>& calibrated = CalibratedTemplates();
    if (!calibrated.empty()) {
        const auto it = calibrated.find(resourceId);
        if (it != calibrated.end()) {
            return &it->second;
        }
    }
    return BuiltInTemplate(resourceId);
}

bool SetCalibratedTemplate(int resourceId, CxImage picture) {
    if (BuiltInTemplate(resourceId) == nullptr || !picture.IsValid()) {
        return false;
    }
    CalibratedTemplates()[resourceId] = std::move(picture);
    return true;
}

void ClearCalibratedTemplates() { CalibratedTemplates().clear(); }

std::map<int, CxImage> CalibratedTemplatesInForce() { return CalibratedTemplates(); }

}  // namespace screen
