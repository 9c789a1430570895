#pragma once

#include <cstddef>
#include <cstdint>

namespace screen {

/// The image container's view of a file. The slot order of the operations is fixed because
/// encoders are written against it.
class CxFile {
public:
    virtual ~CxFile() = default;
    /// True unless closing fails.
    virtual bool Close() = 0;
    /// Element count read.
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count) = 0;
    /// Element count written.
    virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count) = 0;
    /// origin is SEEK_SET, SEEK_CUR or SEEK_END; true on success.
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    /// Size in bytes, -1 when unknown. The position is kept.
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool AtEnd() = 0;
    /// The stream's error indicator, -1 without a stream.
    virtual long ErrorCode() = 0;
    /// True when the byte was written; the base class writes it through Write.
    virtual bool PutByte(std::uint8_t byte);
    /// The byte, or -1.
    virtual long GetByte();
};

}  // namespace screen
