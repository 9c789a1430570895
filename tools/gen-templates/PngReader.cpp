#include "PngReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace gen {

namespace {

/// Ancillary chunks (text, profiles) are skipped, but libpng still holds one in memory while
/// it reads it; a screenshot's are a few kilobytes.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

/// Everything one decode touches, kept outside the frame that calls setjmp so that a longjmp
/// out of libpng skips no destructor.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;            // the source when reading a file
    std::span<const std::uint8_t> bytes;  // otherwise these bytes
    std::size_t consumed = 0;
    std::vector<png_bytep> rows;
    SpriteImage* image = nullptr;
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngDecode*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {
    // Warnings are about chunks that are skipped anyway.
}

void ReadPngBytes(png_structp png, png_bytep out, std::size_t length) {
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (decode->file != nullptr) {
        if (std::fread(out, 1, length, decode->file) != length) {
            png_error(png, "truncated file");
        }
        return;
    }
    if (decode->bytes.size() - decode->consumed < length) {
        png_error(png, "truncated file");
    }
    std::memcpy(out, decode->bytes.data() + decode->consumed, length);
    decode->consumed += length;
}

bool Refuse(PngDecode& decode, const char* message) {
    decode.message = message;
    return false;
}

/// Points one row pointer at each row of the picture; may throw std::bad_alloc, which is never
/// thrown through libpng.
void AllocateRows(PngDecode& decode, png_uint_32 width, png_uint_32 height) {
    SpriteImage& image = *decode.image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const std::size_t rowBytes = std::size_t{width} * 3;
    image.rgb.assign(rowBytes * height, 0);
    decode.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        decode.rows[y] = image.rgb.data() + rowBytes * y;
    }
}

/// Makes room for one more row at the end of the picture and returns it; may throw
/// std::bad_alloc. The storage grows at most to the whole picture, doubling on the way.
png_bytep AppendRow(PngDecode& decode, png_uint_32 width, png_uint_32 height) {
    SpriteImage& image = *decode.image;
    const std::size_t rowBytes = std::size_t{width} * 3;
    const std::size_t needed = image.rgb.size() + rowBytes;
    if (needed > image.rgb.capacity()) {
        image.rgb.reserve(std::min(rowBytes * height, std::max(needed, 2 * image.rgb.capacity())));
    }
    image.rgb.resize(needed);
    image.width = static_cast<int>(width);
    image.height += 1;
    return image.rgb.data() + (needed - rowBytes);
}

// Only trivially destructible locals in this frame: libpng's errors longjmp back into it.
bool RunDecode(PngDecode& decode) {
    if (setjmp(png_jmpbuf(decode.png)) != 0) {
        return false;
    }
    png_set_read_fn(decode.png, &decode, ReadPngBytes);
    png_set_user_limits(decode.png, kMaxPngSide, kMaxPngSide);
    png_set_chunk_malloc_max(decode.png, kMaxChunkBytes);
    png_read_info(decode.png, decode.info);

    // The size bound comes from the header alone, before any pixel is allocated.
    const png_uint_32 width = png_get_image_width(decode.png, decode.info);
    const png_uint_32 height = png_get_image_height(decode.png, decode.info);
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
        std::int64_t{width} * height * 3 > kMaxPngPixelBytes) {
        return Refuse(decode, "picture too large");
    }

    // Whatever the file stores becomes 8-bit RGB.
    png_set_expand(decode.png);
    png_set_strip_16(decode.png);
    png_set_strip_alpha(decode.png);
    png_set_gray_to_rgb(decode.png);
    const int passes = png_set_interlace_handling(decode.png);
    png_read_update_info(decode.png, decode.info);
    if (png_get_rowbytes(decode.png, decode.info) != std::size_t{width} * 3) {
        return Refuse(decode, "unsupported pixel format");
    }
    if (passes > 1) {
        // Every pass touches every row: the whole picture is needed at once.
        AllocateRows(decode, width, height);
        png_read_image(decode.png, decode.rows.data());
        return true;
    }
    // Rows are stored as they arrive, so a file that claims a large picture but stops short
    // costs only the rows it holds.
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(decode.png, AppendRow(decode, width, height), nullptr);
    }
    return true;
}

bool Decode(PngDecode& decode, SpriteImage& image, std::string& error) {
    image = SpriteImage{};
    decode.image = &image;
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, OnPngError, OnPngWarning);
    if (decode.png != nullptr) {
        decode.info = png_create_info_struct(decode.png);
    }
    bool ok = false;
    if (decode.info == nullptr) {
        decode.message = "out of memory";
    } else {
        try {
            ok = RunDecode(decode);
        } catch (const std::bad_alloc&) {
            decode.message = "out of memory";
        }
    }
    png_destroy_read_struct(&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr);
    if (!ok) {
        image = SpriteImage{};
        error = decode.message.empty() ? "not a PNG file" : decode.message;
    }
    return ok;
}

}  // namespace

bool ReadPng(const std::string& path, SpriteImage& image, std::string& error) {
    PngDecode decode;
    decode.file = std::fopen(path.c_str(), "rb");
    if (decode.file == nullptr) {
        image = SpriteImage{};
        error = path + ": cannot open";
        return false;
    }
    const bool ok = Decode(decode, image, error);
    std::fclose(decode.file);
    if (!ok) {
        error = path + ": " + error;
    }
    return ok;
}

bool DecodePng(std::span<const std::uint8_t> bytes, SpriteImage& image, std::string& error) {
    PngDecode decode;
    decode.bytes = bytes;
    return Decode(decode, image, error);
}

}  // namespace gen
