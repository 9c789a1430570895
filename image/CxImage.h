#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "image/Colour.h"

namespace screen {

class CxFile;

/// Image formats the container knows.
enum CxImageType : int { kCxImageTypeNone = 0, kCxImageTypeBmp = 1 };

/// The 40-byte BITMAPINFOHEADER as the container keeps it.
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  ///< positive: rows are stored bottom-up
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;  ///< stride * height
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

/// The image container on which all pixel work is done: a device-independent bitmap of 1, 4, 8
/// or 24 bits per pixel, rows stored bottom-up (stored row 0 is the bottom row of the picture),
/// each row padded to a multiple of four bytes. Errors are reported through results and
/// LastError(), never by exceptions. Not thread-safe; one image belongs to one thread.
///
/// Pixel rows are kept apart from the header and palette, so a 24-bit capture
/// (platform::Image24, the same row layout) is adopted without copying its pixels.
class CxImage {
public:
    /// Largest width or height accepted by Create and the BMP reader.
    static constexpr int kMaxSide = 32768;
    /// Largest number of pixels accepted by Create and the BMP reader (64 Mi pixels).
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

    /// An empty image of the given type, 96 dpi both ways.
    explicit CxImage(int type = kCxImageTypeNone);

    /// Destroys the content, then makes a width x height image. Bits per pixel are normalised
    /// to 1, 4, 8 or 24. Pixel bytes are not cleared; the palette is. Returns the pixel rows,
    /// or nullptr with LastError() set ("CxImage::Create : width and height must be greater
    /// than zero", "CxImage::Create can't allocate memory").
    std::uint8_t* Create(int width, int height, int bitsPerPixel, int type);

    /// Destroys the content and adopts a 24-bit capture. Its pixel rows are moved in without
    /// conversion when its stride is the container's; otherwise they are repacked. False (and
    /// an empty image) for an empty or inconsistent capture.
    bool CreateFromBitmap(platform::Image24&& bitmap);
    /// The same from a copy of the capture.
    bool CreateFromBitmap(const platform::Image24& bitmap);

    /// Frees the content. Always true (images here never borrow another image's rows).
    bool Destroy();

    /// A 24-bit capture holding a copy of a 24-bit image's rows; an empty capture for an
    /// empty or indexed image.
    platform::Image24 ToBitmap() const;
    /// Gives the rows of a 24-bit image away as a capture, leaving this image empty.
    platform::Image24 ReleaseBitmap();

    bool IsValid() const { return !bits_.empty(); }
    int Width() const { return header_.width; }
    int Height() const { return header_.height; }
    int Stride() const { return stride_; }
    int BitsPerPixel() const { return header_.bitCount; }
    int Type() const { return type_; }
    bool HasPalette() const { return header_.clrUsed != 0; }
    const BitmapInfoHeader& Header() const { return header_; }

    /// Start of the pixel rows (stored row 0); nullptr when empty.
    std::uint8_t* Bits() { return bits_.empty() ? nullptr : bits_.data(); }
    const std::uint8_t* Bits() const { return bits_.empty() ? nullptr : bits_.data(); }
    /// Start of a stored row (row 0 is the bottom row); nullptr for a row outside the image.
    std::uint8_t* RowPointer(int row);
    const std::uint8_t* RowPointer(int row) const;
    /// Header + palette + pixel bytes; 0 when empty.
    std::size_t DibSize() const;
    /// 0 <= x < width and 0 <= y < height.
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < header_.width && y < header_.height;
    }
    const std::string& LastError() const { return lastError_; }

    /// The colour at (x, y), y counting stored rows (y = 0 is the bottom row); reserved is 0.
    /// Outside the picture: the colour of pixel (0, 0) when no background is set; otherwise the
    /// background palette colour (indexed) or the background colour (24-bit). Black when empty.
    RgbQuad PixelColor(int x, int y) const;
    /// Writes a colour (0x00BBGGRR) at (x, y), y counting stored rows. Outside: nothing.
    /// Indexed images get the nearest palette entry (first minimum wins).
    void SetPixel(int x, int y, Colour colour);

    /// Palette entries (2, 16, 256, or 0 for 24 bits).
    int PaletteSize() const { return static_cast<int>(header_.clrUsed); }
    RgbQuad PaletteColor(int index) const;
    /// Sets a palette entry; ignored outside the palette.
    void SetPaletteColor(int index, RgbQuad colour);

    /// Background index (-1 = none) and colour; they only decide out-of-range reads.
    void SetBackgroundIndex(int index) { backgroundIndex_ = index; }
    void SetBackgroundColor(RgbQuad colour) { backgroundColour_ = colour; }

    int XDpi() const { return xDpi_; }
    int YDpi() const { return yDpi_; }
    /// Sets the resolution and the header's pixels per metre, floor(dpi * 10000 / 254 + 0.5).
    void SetXDpi(int dpi);
    void SetYDpi(int dpi);

    /// Opens the file with mode "wb" and encodes into it. False when it cannot be opened or
    /// encoding fails (an unknown type leaves an empty file behind).
    bool Save(const std::string& fileName, int type);
    /// Encodes into a file; type 1 (BMP) only, else "Encode: Unknown format".
    bool Encode(CxFile* file, int type);
    /// The BMP bytes the encoder writes; empty with LastError() set when it cannot.
    std::vector<std::uint8_t> EncodeBmp();

    /// Reads an uncompressed BMP file (1, 4, 8, 24 or 32 bits; bottom-up or top-down; 32 bits
    /// become 24). False with LastError() set for a missing, truncated, malformed, unsupported
    /// or oversized file; the image is then empty.
    bool Load(const std::string& fileName);
    /// The same from the bytes of a BMP file.
    bool Decode(std::span<const std::uint8_t> bytes);

private:
    void Reset();
    int NearestIndex(RgbQuad colour);
    std::uint8_t IndexAt(int x, int y) const;
    void SetIndex(int x, int y, std::uint8_t index);
    bool Fail(std::string message);

    BitmapInfoHeader header_;
    std::vector<RgbQuad> palette_;
    std::vector<std::uint8_t> bits_;  ///< stride * height bytes of pixel rows
    int stride_ = 0;
    int type_ = kCxImageTypeNone;
    std::string lastError_;
    int backgroundIndex_ = -1;
    RgbQuad backgroundColour_;
    int xDpi_ = 96;
    int yDpi_ = 96;
    // Nearest-colour cache of SetPixel on indexed images.
    RgbQuad lastColour_;
    int lastIndex_ = 0;
    bool lastValid_ = false;
};

}  // namespace screen
