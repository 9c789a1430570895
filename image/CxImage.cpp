#include "image/CxImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "image/CxIOFile.h"

namespace screen {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
/// Largest BMP file the reader takes in: a maximal 24-bit picture plus headers and palette.
constexpr std::int64_t kMaxBmpFileBytes = CxImage::kMaxPixels * 4 + 4096;

int NormaliseBits(int bitsPerPixel) {
    if (bitsPerPixel <= 1) return 1;
    if (bitsPerPixel <= 4) return 4;
    if (bitsPerPixel <= 8) return 8;
    return 24;
}

int StrideOf(int width, int bitsPerPixel) {
    return static_cast<int>(((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
}

int PelsPerMeter(int dpi) {
    // floor(dpi * 10000 / 254 + 0.5), in integers.
    return static_cast<int>((static_cast<std::int64_t>(dpi) * 10000 * 2 + 254) / (254 * 2));
}

void PutLe16(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetLe16(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8);
}

std::uint32_t GetLe32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

void PutInfoHeader(std::uint8_t* out, const BitmapInfoHeader& header) {
    PutLe32(out + 0, header.size);
    PutLe32(out + 4, static_cast<std::uint32_t>(header.width));
    PutLe32(out + 8, static_cast<std::uint32_t>(header.height));
    PutLe16(out + 12, header.planes);
    PutLe16(out + 14, header.bitCount);
    PutLe32(out + 16, header.compression);
    PutLe32(out + 20, header.sizeImage);
    PutLe32(out + 24, static_cast<std::uint32_t>(header.xPelsPerMeter));
    PutLe32(out + 28, static_cast<std::uint32_t>(header.yPelsPerMeter));
    PutLe32(out + 32, header.clrUsed);
    PutLe32(out + 36, header.clrImportant);
}

}  // namespace

CxImage::CxImage(int type) : type_(type) {}

void CxImage::Reset() {
    header_ = BitmapInfoHeader{};
    palette_.clear();
    bits_.clear();  // keeps the capacity, so an image reused for crops does not reallocate
    stride_ = 0;
    lastValid_ = false;
}

bool CxImage::Fail(std::string message) {
    Reset();
    lastError_ = std::move(message);
    return false;
}

std::uint8_t* CxImage::Create(int width, int height, int bitsPerPixel, int type) {
    Reset();
    if (width <= 0 || height <= 0) {
        lastError_ = "CxImage::Create : width and height must be greater than zero";
        return nullptr;
    }
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        lastError_ = "CxImage::Create can't allocate memory";
        return nullptr;
    }
    const int bits = NormaliseBits(bitsPerPixel);
    const int stride = StrideOf(width, bits);
    const std::size_t imageSize = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    try {
        bits_.resize(imageSize);
        palette_.assign(bits == 24 ? 0 : (std::size_t{1} << bits), RgbQuad{});
    } catch (const std::bad_alloc&) {
        Reset();
        lastError_ = "CxImage::Create can't allocate memory";
        return nullptr;
    }
    type_ = type;
    stride_ = stride;
    header_.size = kInfoHeaderSize;
    header_.width = width;
    header_.height = height;
    header_.planes = 1;
    header_.bitCount = static_cast<std::uint16_t>(bits);
    header_.compression = 0;
    header_.sizeImage = static_cast<std::uint32_t>(imageSize);
    header_.xPelsPerMeter = PelsPerMeter(xDpi_);
    header_.yPelsPerMeter = PelsPerMeter(yDpi_);
    header_.clrUsed = static_cast<std::uint32_t>(palette_.size());
    header_.clrImportant = 0;
    return bits_.data();
}

bool CxImage::CreateFromBitmap(platform::Image24&& bitmap) {
    Reset();
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.stride < bitmap.width * 3 ||
        bitmap.stride % 4 != 0 ||
        bitmap.bits.size() < static_cast<std::size_t>(bitmap.stride) *
                                 static_cast<std::size_t>(bitmap.height)) {
        return false;
    }
    const int stride = StrideOf(bitmap.width, 24);
    if (bitmap.stride == stride) {
        // Same row layout: take the rows over as they are.
        platform::Image24 adopted = std::move(bitmap);
        adopted.bits.resize(static_cast<std::size_t>(stride) *
                            static_cast<std::size_t>(adopted.height));
        if (Create(1, 1, 24, type_) == nullptr) {
            return false;
        }
        bits_ = std::move(adopted.bits);
        stride_ = stride;
        header_.width = adopted.width;
        header_.height = adopted.height;
        header_.sizeImage = static_cast<std::uint32_t>(bits_.size());
        return true;
    }
    return CreateFromBitmap(static_cast<const platform::Image24&>(bitmap));
}

bool CxImage::CreateFromBitmap(const platform::Image24& bitmap) {
    Reset();
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.stride < bitmap.width * 3 ||
        bitmap.bits.size() < static_cast<std::size_t>(bitmap.stride) *
                                 static_cast<std::size_t>(bitmap.height)) {
        return false;
    }
    if (Create(bitmap.width, bitmap.height, 24, type_) == nullptr) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 3;
    for (int row = 0; row < bitmap.height; ++row) {
        std::memcpy(RowPointer(row), &bitmap.bits[static_cast<std::size_t>(row) * bitmap.stride],
                    rowBytes);
        std::memset(RowPointer(row) + rowBytes, 0, static_cast<std::size_t>(stride_) - rowBytes);
    }
    return true;
}

bool CxImage::Destroy() {
    Reset();
    bits_.shrink_to_fit();
    return true;
}

platform::Image24 CxImage::ToBitmap() const {
    platform::Image24 out;
    if (!IsValid() || header_.bitCount != 24) {
        return out;
    }
    out.width = header_.width;
    out.height = header_.height;
    out.stride = stride_;
    out.bits = bits_;
    return out;
}

platform::Image24 CxImage::ReleaseBitmap() {
    platform::Image24 out;
    if (!IsValid() || header_.bitCount != 24) {
        return out;
    }
    out.width = header_.width;
    out.height = header_.height;
    out.stride = stride_;
    out.bits = std::move(bits_);
    Reset();
    return out;
}

std::uint8_t* CxImage::RowPointer(int row) {
    if (!IsValid() || row < 0 || row >= header_.height) {
        return nullptr;
    }
    return bits_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_);
}

const std::uint8_t* CxImage::RowPointer(int row) const {
    return const_cast<CxImage*>(this)->RowPointer(row);
}

std::size_t CxImage::DibSize() const {
    if (!IsValid()) {
        return 0;
    }
    return kInfoHeaderSize + palette_.size() * 4 + bits_.size();
}

std::uint8_t CxImage::IndexAt(int x, int y) const {
    const std::uint8_t* row = RowPointer(y);
    switch (header_.bitCount) {
        case 8:
            return row[x];
        case 4: {
            const std::uint8_t byte = row[x >> 1];
            return (x & 1) ? (byte & 0x0F) : static_cast<std::uint8_t>(byte >> 4);
        }
        default: {  // 1 bit, most significant bit first
            const std::uint8_t byte = row[x >> 3];
            return static_cast<std::uint8_t>((byte >> (7 - (x & 7))) & 1);
        }
    }
}

void CxImage::SetIndex(int x, int y, std::uint8_t index) {
    std::uint8_t* row = RowPointer(y);
    switch (header_.bitCount) {
        case 8:
            row[x] = index;
            break;
        case 4: {
            std::uint8_t& byte = row[x >> 1];
            byte = (x & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | (index & 0x0F))
                           : static_cast<std::uint8_t>((byte & 0x0F) | ((index & 0x0F) << 4));
            break;
        }
        default: {
            std::uint8_t& byte = row[x >> 3];
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            byte = (index & 1) ? static_cast<std::uint8_t>(byte | mask)
                               : static_cast<std::uint8_t>(byte & ~mask);
            break;
        }
    }
}

RgbQuad CxImage::PixelColor(int x, int y) const {
    if (!IsValid()) {
        return RgbQuad{};
    }
    if (!Contains(x, y)) {
        if (backgroundIndex_ < 0) {
            x = 0;
            y = 0;
        } else if (HasPalette()) {
            return PaletteColor(backgroundIndex_);
        } else {
            RgbQuad colour = backgroundColour_;
            colour.reserved = 0;
            return colour;
        }
    }
    if (HasPalette()) {
        return PaletteColor(IndexAt(x, y));
    }
    const std::uint8_t* pixel = RowPointer(y) + static_cast<std::size_t>(x) * 3;
    return RgbQuad{pixel[0], pixel[1], pixel[2], 0};
}

int CxImage::NearestIndex(RgbQuad colour) {
    if (lastValid_ && lastColour_.red == colour.red && lastColour_.green == colour.green &&
        lastColour_.blue == colour.blue) {
        return lastIndex_;
    }
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const long db = palette_[i].blue - colour.blue;
        const long dg = palette_[i].green - colour.green;
        const long dr = palette_[i].red - colour.red;
        const long distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) {
                break;
            }
        }
    }
    lastColour_ = colour;
    lastIndex_ = best;
    lastValid_ = true;
    return best;
}

void CxImage::SetPixel(int x, int y, Colour colour) {
    if (!IsValid() || !Contains(x, y)) {
        return;
    }
    const RgbQuad quad = ToQuad(colour);
    if (HasPalette()) {
        SetIndex(x, y, static_cast<std::uint8_t>(NearestIndex(quad)));
        return;
    }
    std::uint8_t* pixel = RowPointer(y) + static_cast<std::size_t>(x) * 3;
    pixel[0] = quad.blue;
    pixel[1] = quad.green;
    pixel[2] = quad.red;
}

RgbQuad CxImage::PaletteColor(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= palette_.size()) {
        return RgbQuad{};
    }
    RgbQuad colour = palette_[static_cast<std::size_t>(index)];
    colour.reserved = 0;
    return colour;
}

void CxImage::SetPaletteColor(int index, RgbQuad colour) {
    if (index < 0 || static_cast<std::size_t>(index) >= palette_.size()) {
        return;
    }
    palette_[static_cast<std::size_t>(index)] = colour;
    lastValid_ = false;
}

void CxImage::SetXDpi(int dpi) {
    xDpi_ = dpi;
    header_.xPelsPerMeter = PelsPerMeter(dpi);
}

void CxImage::SetYDpi(int dpi) {
    yDpi_ = dpi;
    header_.yPelsPerMeter = PelsPerMeter(dpi);
}

bool CxImage::Save(const std::string& fileName, int type) {
    std::FILE* stream = std::fopen(fileName.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    CxIOFile file(stream);
    const bool encoded = Encode(&file, type);
    const bool closed = std::fclose(stream) == 0;
    return encoded && closed;
}

std::vector<std::uint8_t> CxImage::EncodeBmp() {
    std::vector<std::uint8_t> out;
    if (!IsValid()) {
        lastError_ = "null image!!!";
        return out;
    }
    const std::size_t paletteBytes = palette_.size() * 4;
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    out.resize(offset + bits_.size());
    std::uint8_t* p = out.data();
    PutLe16(p, 0x4D42);
    PutLe32(p + 2, static_cast<std::uint32_t>(out.size()));
    PutLe16(p + 6, 0);
    PutLe16(p + 8, 0);
    PutLe32(p + 10, static_cast<std::uint32_t>(offset));
    PutInfoHeader(p + kFileHeaderSize, header_);
    std::uint8_t* pal = p + kFileHeaderSize + kInfoHeaderSize;
    for (const RgbQuad& entry : palette_) {
        *pal++ = entry.blue;
        *pal++ = entry.green;
        *pal++ = entry.red;
        *pal++ = entry.reserved;
    }
    std::memcpy(p + offset, bits_.data(), bits_.size());
    return out;
}

bool CxImage::Encode(CxFile* file, int type) {
    if (type != kCxImageTypeBmp) {
        lastError_ = "Encode: Unknown format";
        return false;
    }
    if (file == nullptr) {
        lastError_ = "null file handler";
        return false;
    }
    if (!IsValid()) {
        lastError_ = "null image!!!";
        return false;
    }
    const std::vector<std::uint8_t> bytes = EncodeBmp();
    // The file header, then the whole DIB (header, palette, rows), as two writes.
    const std::size_t dib = bytes.size() - kFileHeaderSize;
    if (file->Write(bytes.data(), 1, kFileHeaderSize) != kFileHeaderSize ||
        file->Write(bytes.data() + kFileHeaderSize, 1, dib) != dib) {
        lastError_ = "write error";
        return false;
    }
    return true;
}

bool CxImage::Load(const std::string& fileName) {
    std::FILE* stream = std::fopen(fileName.c_str(), "rb");
    if (stream == nullptr) {
        return Fail("cannot open " + fileName);
    }
    CxIOFile file(stream);
    const long size = file.Size();
    if (size < 0 || size > kMaxBmpFileBytes) {
        std::fclose(stream);
        return Fail(size < 0 ? "cannot read " + fileName : "file too large: " + fileName);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = bytes.empty() ? 0 : file.Read(bytes.data(), 1, bytes.size());
    std::fclose(stream);
    if (got != bytes.size()) {
        return Fail("cannot read " + fileName);
    }
    return Decode(bytes);
}

bool CxImage::Decode(std::span<const std::uint8_t> bytes) {
    Reset();
    if (bytes.size() < kFileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
        return Fail(bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'
                        ? "truncated BMP: no info header"
                        : "not a BMP file");
    }
    const std::uint8_t* p = bytes.data();
    const std::uint32_t pixelOffset = GetLe32(p + 10);
    const std::uint32_t infoSize = GetLe32(p + kFileHeaderSize);
    if (infoSize < kInfoHeaderSize) {
        return Fail("unsupported BMP info header of " + std::to_string(infoSize) + " bytes");
    }
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) {
        return Fail("truncated BMP: no info header");
    }
    const std::uint8_t* info = p + kFileHeaderSize;
    const auto width = static_cast<std::int32_t>(GetLe32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(GetLe32(info + 8));
    const std::uint32_t planes = GetLe16(info + 12);
    const std::uint32_t bitCount = GetLe16(info + 14);
    const std::uint32_t compression = GetLe32(info + 16);
    const std::uint32_t colorsUsed = GetLe32(info + 32);
    if (planes != 1) {
        return Fail("bad BMP: planes must be 1");
    }
    if (compression != 0) {
        return Fail("unsupported BMP compression " + std::to_string(compression));
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return Fail("unsupported BMP depth of " + std::to_string(bitCount) + " bits");
    }
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min()) {
        return Fail("bad BMP size " + std::to_string(width) + " x " + std::to_string(rawHeight));
    }
    const bool topDown = rawHeight < 0;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        return Fail("BMP too large: " + std::to_string(width) + " x " + std::to_string(height));
    }
    std::size_t paletteEntries = 0;
    if (bitCount <= 8) {
        const std::size_t maxEntries = std::size_t{1} << bitCount;
        paletteEntries = colorsUsed == 0 ? maxEntries : colorsUsed;
        if (paletteEntries > maxEntries) {
            return Fail("bad BMP palette of " + std::to_string(colorsUsed) + " colours");
        }
    }
    const std::size_t paletteStart = kFileHeaderSize + infoSize;
    if (paletteStart + paletteEntries * 4 > bytes.size() || paletteStart < kFileHeaderSize) {
        return Fail("truncated BMP: palette");
    }
    const std::size_t fileStride = static_cast<std::size_t>(StrideOf(width, static_cast<int>(bitCount)));
    const std::size_t pixelBytes = fileStride * static_cast<std::size_t>(height);
    if (pixelOffset < paletteStart + paletteEntries * 4 || pixelOffset > bytes.size() ||
        bytes.size() - pixelOffset < pixelBytes) {
        return Fail("truncated BMP: pixel rows");
    }
    const int bits = bitCount == 32 ? 24 : static_cast<int>(bitCount);
    if (Create(width, height, bits, kCxImageTypeBmp) == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < paletteEntries; ++i) {
        const std::uint8_t* entry = p + paletteStart + i * 4;
        palette_[i] = RgbQuad{entry[0], entry[1], entry[2], 0};
    }
    for (int row = 0; row < height; ++row) {
        // Stored row 0 is the bottom row; a top-down file lists the top row first.
        const int fileRow = topDown ? height - 1 - row : row;
        const std::uint8_t* src = p + pixelOffset + static_cast<std::size_t>(fileRow) * fileStride;
        std::uint8_t* dst = RowPointer(row);
        if (bitCount == 32) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(dst + x * 3, src + x * 4, 3);
            }
            std::memset(dst + width * 3, 0, static_cast<std::size_t>(stride_ - width * 3));
        } else {
            std::memcpy(dst, src, static_cast<std::size_t>(stride_));
        }
    }
    const auto xPels = static_cast<std::int32_t>(GetLe32(info + 24));
    const auto yPels = static_cast<std::int32_t>(GetLe32(info + 28));
    header_.xPelsPerMeter = xPels;
    header_.yPelsPerMeter = yPels;
    xDpi_ = static_cast<int>((static_cast<std::int64_t>(xPels) * 254 + 5000) / 10000);
    yDpi_ = static_cast<int>((static_cast<std::int64_t>(yPels) * 254 + 5000) / 10000);
    return true;
}

}  // namespace screen
