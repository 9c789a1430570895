#pragma once

#include <cstdio>
#include <string>

#include "image/CxFile.h"

namespace screen {

/// CxFile over a standard I/O stream. Close and the destructor close the stream only when this
/// object owns it. Without a stream: Read, Write and Tell give 0; Seek, Flush and PutByte give
/// false; AtEnd is true; ErrorCode, GetByte and Size give -1; Close is true.
class CxIOFile : public CxFile {
public:
    /// Wraps an open stream (or none) without owning it.
    explicit CxIOFile(std::FILE* stream = nullptr);
    ~CxIOFile() override;

    CxIOFile(const CxIOFile&) = delete;
    CxIOFile& operator=(const CxIOFile&) = delete;

    /// Opens a file with fopen's mode and owns the stream; false when it cannot be opened.
    bool Open(const std::string& fileName, const char* mode);
    std::FILE* Stream() const { return stream_; }

    bool Close() override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool AtEnd() override;
    long ErrorCode() override;
    bool PutByte(std::uint8_t byte) override;
    long GetByte() override;

private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
};

}  // namespace screen
